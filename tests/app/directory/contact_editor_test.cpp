// The editor, as a table: what is typed, and what the vault holds afterwards (or the warning
// shown, with nothing written). An edit replaces its record in place even when the ID or the
// host changed.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "app/directory/contact_editor_dialog.h"
#include "app/directory/directory_page.h"
#include "components/ui_components.h"
#include "tests/app/directory/directory_hub.h"
#include "tests/support/modal_answerer.h"

using crypto_protocol::OrderedRecord;

namespace {

QString flat(const OrderedRecord &r)
{
    QStringList parts;
    for (const OrderedRecord::Entry &e : r.entries())
        parts << e.first + QLatin1Char('=') + r.text(e.first);
    return parts.join(QLatin1Char(';'));
}

QStringList flat_all(crypto_protocol::EncryptedContactVault &v)
{
    QStringList out;
    for (const OrderedRecord &r : v.contacts())
        out << flat(r);
    return out;
}

const char *const DEFAULT_NOTES = "Bağlanırken karşı makinedeki gözetimsiz parola sorulur";

} // namespace

class ContactEditorTest : public QObject
{
    Q_OBJECT
private slots:
    void save_table_data();
    void save_table();
    void machine_saved_by_id_alone_is_listed_and_prompted_without_address();
};

void ContactEditorTest::save_table_data()
{
    QTest::addColumn<bool>("edit");
    // name, id, host, port; a null text leaves the field as the dialog filled it.
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QStringList>("stored");

    const QString notes = QString::fromUtf8(DEFAULT_NOTES);
    const QString kept = QStringLiteral("id=555666777;name=Yazıcı;host=10.0.0.8;port=9000;"
                                        "password=;group=Müşteriler;os=macOS;notes=");
    QTest::newRow("add, a name only: an address entry, never this machine's ID")
        << false << QStringList{QStringLiteral("  Kasa  ")} << QString()
        << QStringList{kept,
               QStringLiteral("id=;name=Kasa;host=127.0.0.1;port=47000;password=;group=Müşteriler;"
                              "os=Windows 10/11;notes=")
                   + notes};
    // Another machine's ID never keeps this machine's own address: it is found on the LAN or
    // through the relay. "OWN" stands for this machine's ID.
    const auto added = [&notes](const char *id, const char *host, int port) {
        return QStringLiteral("id=%1;name=Ofis;host=%2;port=%3;password=;group=Müşteriler;"
                              "os=Windows 10/11;notes=")
                   .arg(QLatin1String(id), QLatin1String(host))
                   .arg(port)
            + notes;
    };
    QTest::newRow("add, display-form ID, blank host and port: no address")
        << false
        << QStringList{QStringLiteral("Ofis"), QStringLiteral("129 453 341"), QStringLiteral(" "),
               QString()}
        << QString() << QStringList{kept, added("129453341", "", 47000)};
    QTest::newRow("add, an ID with the address fields as they start: no address")
        << false << QStringList{QStringLiteral("Ofis"), QStringLiteral("129453341")} << QString()
        << QStringList{kept, added("129453341", "", 47000)};
    QTest::newRow("add, an ID at localhost and this machine's port: no address")
        << false
        << QStringList{QStringLiteral("Ofis"), QStringLiteral("129453341"),
               QStringLiteral("localhost"), QStringLiteral("47000")}
        << QString() << QStringList{kept, added("129453341", "", 47000)};
    QTest::newRow("add, an ID at another port of this machine: kept")
        << false
        << QStringList{QStringLiteral("Ofis"), QStringLiteral("129453341"), QString(),
               QStringLiteral("47002")}
        << QString() << QStringList{kept, added("129453341", "127.0.0.1", 47002)};
    QTest::newRow("add, an ID at another address: kept")
        << false
        << QStringList{QStringLiteral("Ofis"), QStringLiteral("129453341"),
               QStringLiteral("10.0.0.9"), QStringLiteral("5901")}
        << QString() << QStringList{kept, added("129453341", "10.0.0.9", 5901)};
    QTest::newRow("add, this machine's own ID at its own address: kept")
        << false << QStringList{QStringLiteral("Ofis"), QStringLiteral("OWN")} << QString()
        << QStringList{kept, added("OWN", "127.0.0.1", 47000)};
    QTest::newRow("edit with the ID changed: the same record, in place, extra key kept")
        << true << QStringList{QString(), QStringLiteral("999 888 777")} << QString()
        << QStringList{QStringLiteral("id=999888777;name=Kasa;host=10.0.0.5;port=5900;password=;"
                                      "group=Şube;os=Linux (Ubuntu/Debian/Pardus);notes=eski;"
                                      "extra=1"),
               kept};
    QTest::newRow("edit with the host cleared: no address")
        << true << QStringList{QString(), QString(), QStringLiteral(" ")} << QString()
        << QStringList{QStringLiteral("id=111222333;name=Kasa;host=;port=5900;password=;"
                                      "group=Şube;os=Linux (Ubuntu/Debian/Pardus);notes=eski;"
                                      "extra=1"),
               kept};
    QTest::newRow("edit with the host changed: still one record")
        << true << QStringList{QStringLiteral("Kasa 2"), QString(), QStringLiteral("kasa.local")}
        << QString()
        << QStringList{QStringLiteral("id=111222333;name=Kasa 2;host=kasa.local;port=5900;"
                                      "password=;group=Şube;os=Linux (Ubuntu/Debian/Pardus);"
                                      "notes=eski;extra=1"),
               kept};
    const QString port_warning =
        QStringLiteral("Uyarı|TCP Port 1 ile 65535 arasında bir tam sayı olmalıdır.");
    QTest::newRow("blank name") << true << QStringList{QStringLiteral("   ")}
                                << QStringLiteral("Uyarı|Lütfen makineye verilecek ismi girin.")
                                << QStringList();
    for (const char *port : {"abc", "70000", "0", "-1", "5900x"})
        QTest::newRow(qPrintable(QStringLiteral("bad port %1").arg(QLatin1String(port))))
            << false
            << QStringList{QStringLiteral("Yeni"), QString(), QString(), QLatin1String(port)}
            << port_warning << QStringList();
    QTest::newRow("ID that is no device ID")
        << false << QStringList{QStringLiteral("Yeni"), QStringLiteral("12345")}
        << QStringLiteral("Uyarı|Cihaz ID 9 rakamdan oluşmalıdır (Örn: 129 453 341). Makineye "
                          "adresiyle bağlanılacaksa bu alanı boş bırakın.")
        << QStringList();
}

void ContactEditorTest::save_table()
{
    QFETCH(bool, edit);
    QFETCH(QStringList, typed);
    QFETCH(QString, warning);
    QFETCH(QStringList, stored);

    DirectoryHub hub;
    const QString own = hub.identity().device_id();
    typed.replaceInStrings(QStringLiteral("OWN"), own);
    stored.replaceInStrings(QStringLiteral("id=OWN"), QStringLiteral("id=") + own);
    OrderedRecord existing = DirectoryHub::record(QStringLiteral("111222333"),
        QStringLiteral("Kasa"), QStringLiteral("10.0.0.5"), 5900, QStringLiteral("Şube"));
    existing.insert(QStringLiteral("os"), QStringLiteral("Linux (Ubuntu/Debian/Pardus)"));
    existing.insert(QStringLiteral("notes"), QStringLiteral("eski"));
    existing.insert(QStringLiteral("extra"), 1);
    OrderedRecord other = DirectoryHub::record(QStringLiteral("555666777"),
        QStringLiteral("Yazıcı"), QStringLiteral("10.0.0.8"), 9000, QStringLiteral("Müşteriler"));
    other.insert(QStringLiteral("os"), QStringLiteral("macOS"));
    other.insert(QStringLiteral("notes"), QString());
    if (edit)
        hub.vault().add_or_update_contact(existing);
    hub.vault().add_or_update_contact(other);
    const QStringList before = flat_all(hub.vault());
    DirectoryPage page(hub);
    page.set_quick_access_row(hub.row);
    ModalAnswerer answerer;
    answerer.other_modal = [&](QWidget *modal) {
        auto *dlg = qobject_cast<ContactEditorDialog *>(modal);
        QVERIFY(dlg);
        QLineEdit *fields[] = {dlg->inp_name, dlg->inp_id, dlg->inp_host, dlg->inp_port};
        for (int i = 0; i < typed.size(); ++i) {
            if (!typed.at(i).isNull())
                fields[i]->setText(typed.at(i));
        }
        // Clicked from the dialog's own loop, so that the answerer can close a warning box.
        QTimer::singleShot(0, dlg, [dlg] {
            dlg->btn_save->click();
            if (dlg->isVisible())
                dlg->reject();
        });
    };
    if (edit)
        page._show_add_contact_dialog(hub.vault().contacts().at(0));
    else
        page._show_add_contact_dialog();

    QStringList boxes;
    for (const AnsweredBox &b : answerer.boxes)
        boxes << b.title + QLatin1Char('|') + b.text;
    QCOMPARE(boxes, warning.isEmpty() ? QStringList() : QStringList{warning});
    if (warning.isEmpty())
        QCOMPARE(flat_all(hub.vault()), stored);
    else
        QCOMPARE(flat_all(hub.vault()), before);
}

void ContactEditorTest::machine_saved_by_id_alone_is_listed_and_prompted_without_address()
{
    DirectoryHub hub;
    DirectoryPage page(hub);
    page.set_quick_access_row(hub.row);
    ModalAnswerer answerer;
    answerer.other_modal = [&](QWidget *modal) {
        auto *dlg = qobject_cast<ContactEditorDialog *>(modal);
        QVERIFY(dlg);
        dlg->inp_name->setText(QStringLiteral("Ofis"));
        dlg->inp_id->setText(QStringLiteral("129 453 341"));
        QTimer::singleShot(0, dlg, [dlg] {
            dlg->btn_save->click();
        });
    };
    page._show_add_contact_dialog();

    QTreeWidget *tree = page.ui().tree_contacts;
    QTreeWidgetItem *row = tree->topLevelItem(0)->child(0);
    QCOMPARE(row->text(2), QStringLiteral("129 453 341"));
    QCOMPARE(row->text(3), QStringLiteral("—"));
    tree->setCurrentItem(row);
    hub.recording_launcher.prompt_answer =
        ConnectPromptAnswer{QStringLiteral("pw"), QString(), QStringLiteral("full")};
    page._connect_selected_contact();
    QCOMPARE(hub.recording_launcher.prompts_asked, QStringList{QStringLiteral("Ofis|129453341|—")});
    QCOMPARE(hub.recording_launcher.connections, QStringList{QStringLiteral("129453341|pw|full")});
}

QTEST_MAIN(ContactEditorTest)
#include "contact_editor_test.moc"
