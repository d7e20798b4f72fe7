// Quick save of a typed target, then the two ways back to it: the quick-access card and
// "connect selected" on its tree row. A device ID, "IP:port" and a bare IP are each saved as
// what they are and reach that same target; a device ID is never stored at this machine's own
// address.
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include "app/directory/directory_page.h"
#include "tests/app/directory/directory_hub.h"
#include "tests/support/modal_answerer.h"

using crypto_protocol::OrderedRecord;

namespace {

QList<QPushButton *> row_buttons(DirectoryHub &hub)
{
    QList<QPushButton *> out;
    for (int i = 0; i < hub.row->count(); ++i) {
        QWidget *w = hub.row->itemAt(i)->widget();
        if (auto *b = qobject_cast<QPushButton *>(w))
            out << b;
        else if (w)
            out << w->findChildren<QPushButton *>();
    }
    return out;
}

} // namespace

class QuickSaveAndCardsTest : public QObject
{
    Q_OBJECT
private slots:
    void saved_target_connects_back_data();
    void saved_target_connects_back();
    void cards_leave_out_this_machine_and_show_three();
    void connect_selected_renames_first();
};

void QuickSaveAndCardsTest::saved_target_connects_back_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // id|host|port, or empty when nothing is stored
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("card_target");
    QTest::addColumn<QString>("connect_target");

    const QString saved = QStringLiteral(
        "Makine İsimlendirildi ve Kaydedildi|'Ofis' Cihaz ve Müşteri Listenize eklendi.\n"
        "Bağlanmak istediğinizde karşı makinede oluşturduğunuz gözetimsiz parola sorulacaktır.");
    QTest::newRow("device ID in display form")
        << QStringLiteral(" 129 453 341 ") << QStringLiteral("129453341||47000") << saved
        << QStringLiteral("129 453 341") << QStringLiteral("129453341");
    QTest::newRow("device ID heard on the LAN: its LAN address")
        << QStringLiteral("987654321") << QStringLiteral("987654321|10.0.0.50|47010") << saved
        << QStringLiteral("987 654 321") << QStringLiteral("987654321");
    QTest::newRow("IP:port") << QStringLiteral("192.168.1.20:52000")
                             << QStringLiteral("|192.168.1.20|52000") << saved
                             << QStringLiteral("192.168.1.20:52000")
                             << QStringLiteral("192.168.1.20:52000");
    QTest::newRow("bare IP: that machine at the default port, never this one")
        << QStringLiteral("10.0.0.5") << QStringLiteral("|10.0.0.5|47000") << saved
        << QStringLiteral("10.0.0.5:47000") << QStringLiteral("10.0.0.5:47000");
    QTest::newRow("bracketed IPv6")
        << QStringLiteral("[fe80::1]:5900") << QStringLiteral("|fe80::1|5900") << saved
        << QStringLiteral("[fe80::1]:5900") << QStringLiteral("[fe80::1]:5900");
    QTest::newRow("no port after the colon")
        << QStringLiteral("10.0.0.5:") << QString()
        << QStringLiteral("Geçersiz Adres|\"10.0.0.5:\" kaydedilemedi. 9 haneli bir Cihaz ID ya "
                          "da IP:Port yazın; port 1 ile 65535 arasında olmalıdır (örnek: "
                          "192.168.1.20:52000).")
        << QString() << QString();
}

void QuickSaveAndCardsTest::saved_target_connects_back()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, box);
    QFETCH(QString, card_target);
    QFETCH(QString, connect_target);

    DirectoryHub hub;
    hub.scripted_lan.peers = {{QStringLiteral("987654321"), QStringLiteral("LAN"),
        QStringLiteral("10.0.0.50"), 47010, QString(), QString()}};
    DirectoryPage page(hub);
    page.set_quick_access_row(hub.row);
    ModalAnswerer answerer;
    QString proposed;
    answerer.other_modal = [&](QWidget *modal) {
        auto *input = qobject_cast<QInputDialog *>(modal);
        QVERIFY(input);
        proposed = input->textValue();
        input->setTextValue(QStringLiteral("  Ofis  "));
        input->accept();
    };

    page._quick_save_target_to_list(typed);

    QCOMPARE(proposed, QStringLiteral("Uzak Makine (") + typed.trimmed() + QStringLiteral(")"));
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.at(0).title + QLatin1Char('|') + answerer.boxes.at(0).text, box);
    const QVector<OrderedRecord> all = hub.vault().contacts();
    if (stored.isEmpty()) {
        QVERIFY(all.isEmpty());
        return;
    }
    QCOMPARE(all.size(), 1);
    const OrderedRecord &r = all.at(0);
    QCOMPARE(r.text(QStringLiteral("id")) + QLatin1Char('|') + r.text(QStringLiteral("host"))
            + QLatin1Char('|') + r.text(QStringLiteral("port")),
        stored);
    QVERIFY(r.value(QStringLiteral("port")).isDouble());
    QCOMPARE(r.keys(),
        (QStringList{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("host"),
            QStringLiteral("port"), QStringLiteral("password"), QStringLiteral("group"),
            QStringLiteral("os"), QStringLiteral("notes")}));

    const QList<QPushButton *> buttons = row_buttons(hub);
    QCOMPARE(buttons.size(), 1);
    QCOMPARE(buttons.at(0)->text(), QStringLiteral("Hızlı Bağlan"));
    QSignalSpy form_targets(&page, &DirectoryPage::quick_connect_requested);
    buttons.at(0)->click();
    QCOMPARE(form_targets.size(), 1);
    QCOMPARE(form_targets.at(0).at(0).toString(), card_target);

    QTreeWidget *tree = page.ui().tree_contacts;
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    hub.recording_launcher.prompt_answer = ConnectPromptAnswer{
        QStringLiteral("parola12"), QStringLiteral("Ofis"), QStringLiteral("view")};
    page._connect_selected_contact();
    QCOMPARE(hub.recording_launcher.connections,
        QStringList{connect_target + QStringLiteral("|parola12|view")});
}

void QuickSaveAndCardsTest::cards_leave_out_this_machine_and_show_three()
{
    DirectoryHub hub;
    DirectoryPage page(hub);
    page.set_quick_access_row(hub.row);
    page._refresh_contacts_tree();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(hub.row->count(), 2);
    auto *empty = qobject_cast<QLabel *>(hub.row->itemAt(0)->widget());
    QVERIFY(empty);
    QCOMPARE(empty->text(),
        QStringLiteral("Henüz kayıtlı cihazınız yok.\nSık bağlandığınız bilgisayarları cihaz "
                       "listenize ekleyin."));
    QCOMPARE(row_buttons(hub).at(0)->text(), QStringLiteral("Cihaz ekle"));

    auto &v = hub.vault();
    v.add_or_update_contact(DirectoryHub::record(hub.identity().device_id(), QStringLiteral("Ben"),
        QStringLiteral("127.0.0.1"), 47000, QString()));
    for (int i = 1; i <= 4; ++i)
        v.add_or_update_contact(DirectoryHub::record(QStringLiteral("10000000%1").arg(i),
            QStringLiteral("<b>Makine %1</b>").arg(i), QStringLiteral("10.0.0.%1").arg(i), 5900,
            QString()));
    page._refresh_contacts_tree();
    page._refresh_contacts_tree();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QCOMPARE(hub.row->count(), 3);
    QStringList names;
    for (int i = 0; i < hub.row->count(); ++i) {
        const QList<QLabel *> labels = hub.row->itemAt(i)->widget()->findChildren<QLabel *>();
        names << labels.at(0)->text();
        QCOMPARE(labels.at(0)->textFormat(), Qt::PlainText);
    }
    QCOMPARE(names,
        (QStringList{QStringLiteral("<b>Makine 1</b>"), QStringLiteral("<b>Makine 2</b>"),
            QStringLiteral("<b>Makine 3</b>")}));
    // Exactly the current cards: nothing of the earlier refreshes is left in the row's owner.
    QCOMPARE(hub.row_owner.findChildren<QPushButton *>().size(), 3);
}

void QuickSaveAndCardsTest::connect_selected_renames_first()
{
    DirectoryHub hub;
    hub.vault().add_or_update_contact(DirectoryHub::record(QStringLiteral("111222333"),
        QStringLiteral("Kasa"), QStringLiteral("10.0.0.5"), 5900, QString()));
    DirectoryPage page(hub);
    page.set_quick_access_row(hub.row);
    page._refresh_contacts_tree();
    QTreeWidget *tree = page.ui().tree_contacts;
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    hub.recording_launcher.prompt_answer = ConnectPromptAnswer{
        QStringLiteral("pw"), QStringLiteral("Ana Kasa"), QStringLiteral("full")};

    page._connect_selected_contact();

    QCOMPARE(hub.recording_launcher.prompts_asked,
        QStringList{QStringLiteral("Kasa|111222333|10.0.0.5:5900")});
    QCOMPARE(hub.vault().get_custom_name(QStringLiteral("111222333")), QStringLiteral("Ana Kasa"));
    QCOMPARE(tree->topLevelItem(0)->child(0)->text(0), QStringLiteral("★ Ana Kasa"));
    QCOMPARE(hub.recording_launcher.connections, QStringList{QStringLiteral("111222333|pw|full")});
}

QTEST_MAIN(QuickSaveAndCardsTest)
#include "quick_save_and_cards_test.moc"
