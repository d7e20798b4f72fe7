// The directory tree from a vault fixture, scripted LAN peers and a scripted probe: groups and
// the fallback group, a machine both saved and heard on the LAN, this machine, the online
// column filling in after the tree is built, and records that cannot be shown as they are.
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include "app/directory/directory_page.h"
#include "tests/app/directory/directory_hub.h"
#include "tests/support/modal_answerer.h"

using crypto_protocol::OrderedRecord;
using network_engine::LanPeer;

namespace {

/// "column0|column1|column2|column3|column4|column5" of each child of a top-level node.
QStringList rows_of(const QTreeWidgetItem *node)
{
    QStringList out;
    for (int i = 0; i < node->childCount(); ++i) {
        QStringList cols;
        for (int c = 0; c < 6; ++c)
            cols << node->child(i)->text(c);
        out << cols.join(QLatin1Char('|'));
    }
    return out;
}

QStringList top_titles(const QTreeWidget *tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->topLevelItem(i)->text(0);
    return out;
}

} // namespace

class DirectoryTreeTest : public QObject
{
    Q_OBJECT
private slots:
    void tree_shows_groups_lan_and_online_states();
    void bad_records_never_empty_the_tree();
    void row_actions_on_headings_and_empty_selection();
    void delete_forgets_the_pin_with_the_last_record();
};

namespace {

struct Page
{
    explicit Page(DirectoryHub &hub)
        : probe(new ScriptedProbe)
    {
        DirectoryPage::Options o;
        o.make_probe = [this](QObject *parent) {
            probe->setParent(parent);
            return probe;
        };
        page = std::make_unique<DirectoryPage>(hub, std::move(o), nullptr);
        page->set_quick_access_row(hub.row);
    }
    ScriptedProbe *probe;
    std::unique_ptr<DirectoryPage> page;
};

} // namespace

void DirectoryTreeTest::tree_shows_groups_lan_and_online_states()
{
    DirectoryHub hub;
    const QString own = hub.identity().device_id();
    auto &v = hub.vault();
    v.add_or_update_contact(DirectoryHub::record(QStringLiteral("111 222 333"),
        QStringLiteral("Kasa"), QStringLiteral("10.0.0.5"), 5900, QStringLiteral("Şube")));
    v.add_or_update_contact(DirectoryHub::record(
        own, QStringLiteral("Bu Makine"), QStringLiteral("127.0.0.1"), 47000, QString()));
    // Another machine's ID at this machine's own address: this machine would answer for it.
    v.add_or_update_contact(DirectoryHub::record(QStringLiteral("222333444"),
        QStringLiteral("Yanlış Adres"), QStringLiteral("127.0.0.1"), 47000, QString()));
    v.add_or_update_contact(DirectoryHub::record(QStringLiteral("444555666"),
        QStringLiteral("Depo"), QStringLiteral("10.0.0.6"), 5900, QStringLiteral("Şube")));
    // Saved by address only, with its port as text, and with no name and no group at all.
    v.add_or_update_contact(OrderedRecord{{QStringLiteral("id"), QString()},
        {QStringLiteral("host"), QStringLiteral("10.0.0.9")},
        {QStringLiteral("port"), QStringLiteral("5901")}});
    hub.scripted_lan.peers = {
        {QStringLiteral("444 555 666"), QStringLiteral("DESKTOP-D"), QStringLiteral("10.0.0.66"),
            47001, QStringLiteral("Linux"), QStringLiteral("<b>ACME</b>")},
        {QStringLiteral("777888999"), QStringLiteral("ilk"), QStringLiteral("10.0.0.7"), 47002,
            QString(), QString()},
        {QString(), QStringLiteral("kimliksiz"), QStringLiteral("10.0.0.8"), 1, QString(),
            QString()},
        {QStringLiteral("777888999"), QStringLiteral("son"), QStringLiteral("10.0.0.77"), 0,
            QString(), QString()},
    };
    Page p(hub);
    p.probe->hold = true;
    p.probe->online.insert(QStringLiteral("10.0.0.5:5900"), true);

    p.page->_refresh_contacts_tree();

    const QTreeWidget *tree = p.page->ui().tree_contacts;
    QCOMPARE(top_titles(tree),
        (QStringList{QStringLiteral("▸ Müşteriler"), QStringLiteral("▸ Şube"),
            QStringLiteral("▸ Yerel Ağda (LAN) Otomatik Bulunan Cihazlar")}));
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        QVERIFY(tree->topLevelItem(i)->isExpanded());
    // Usable before any probe answered; only the two machines that need one were asked.
    QCOMPARE(p.probe->asked,
        (QStringList{QStringLiteral("10.0.0.5:5900"), QStringLiteral("10.0.0.9:5901")}));
    QCOMPARE(rows_of(tree->topLevelItem(0)),
        (QStringList{QStringLiteral("★ Bu Makine|● Çevrimiçi|")
                + crypto_protocol::format_device_id(own)
                + QStringLiteral("|127.0.0.1:47000|Windows 10/11|not"),
            QStringLiteral("★ Yanlış Adres|○ Çevrimdışı|222 333 444|127.0.0.1:47000|Windows "
                           "10/11|not"),
            QStringLiteral("★ |… Denetleniyor||10.0.0.9:5901|Linux/Win|")}));
    QSignalSpy known(p.page.get(), &DirectoryPage::online_states_known);
    p.probe->release();
    QCOMPARE(known.count(), 1);
    QCOMPARE(rows_of(tree->topLevelItem(1)),
        (QStringList{
            QStringLiteral("★ Kasa|● Çevrimiçi|111 222 333|10.0.0.5:5900|Windows 10/11|not"),
            QStringLiteral("★ Depo|● Çevrimiçi|444 555 666|10.0.0.6:5900|Windows 10/11|not")}));
    QCOMPARE(tree->topLevelItem(0)->child(2)->text(1), QStringLiteral("○ Çevrimdışı"));
    // The saved machine is listed again under the LAN with its saved name; the later record
    // of a repeated ID takes the first one's place; a peer without an ID is left out.
    QCOMPARE(rows_of(tree->topLevelItem(2)),
        (QStringList{
            QStringLiteral("◆ Depo|● Çevrimiçi (LAN)|444 555 666|10.0.0.66:47001|Linux|"
                           "Kurum: <b>ACME</b> | Bağlanırken karşı makine parolası sorulur"),
            QStringLiteral("◆ son|● Çevrimiçi (LAN)|777 888 999|10.0.0.77:|Linux|Kurum: - | "
                           "Bağlanırken karşı makine parolası sorulur")}));
    const OrderedRecord lan =
        tree->topLevelItem(2)->child(1)->data(0, Qt::UserRole).value<OrderedRecord>();
    QCOMPARE(lan.keys(),
        (QStringList{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("host"),
            QStringLiteral("port"), QStringLiteral("password")}));
    QCOMPARE(lan.value(QStringLiteral("port")).toInt(), DirectoryHub::BOUND_PORT);
    QVERIFY(tree->topLevelItem(0)->data(0, Qt::UserRole).isNull());
}

void DirectoryTreeTest::bad_records_never_empty_the_tree()
{
    DirectoryHub hub;
    auto &v = hub.vault();
    // Written by another writer or an older version: ports that are no port, an empty group.
    v.add_or_update_contact(DirectoryHub::record(QStringLiteral("123123123"),
        QStringLiteral("Harf Port"), QStringLiteral("10.0.0.1"), QStringLiteral("abc"), QString()));
    v.add_or_update_contact(DirectoryHub::record(QStringLiteral("321321321"),
        QStringLiteral("Büyük Port"), QStringLiteral("10.0.0.2"), 70000, QString()));
    v.add_or_update_contact(DirectoryHub::record(QStringLiteral("456456456"),
        QStringLiteral("Sağlam"), QStringLiteral("10.0.0.3"), 5900, QString()));
    Page p(hub);
    p.probe->online.insert(QStringLiteral("10.0.0.3:5900"), true);

    p.page->_refresh_contacts_tree();
    QTRY_VERIFY(!p.page->probing());

    QCOMPARE(p.probe->asked, QStringList{QStringLiteral("10.0.0.3:5900")});
    QCOMPARE(rows_of(p.page->ui().tree_contacts->topLevelItem(0)),
        (QStringList{
            QStringLiteral("★ Harf Port|○ Çevrimdışı|123 123 123|10.0.0.1:abc|Windows 10/11|not"),
            QStringLiteral(
                "★ Büyük Port|○ Çevrimdışı|321 321 321|10.0.0.2:70000|Windows 10/11|not"),
            QStringLiteral("★ Sağlam|● Çevrimiçi|456 456 456|10.0.0.3:5900|Windows 10/11|not")}));
    // The cards follow the same records.
    QCOMPARE(hub.row->count(), 3);
}

void DirectoryTreeTest::row_actions_on_headings_and_empty_selection()
{
    DirectoryHub hub;
    hub.vault().add_or_update_contact(DirectoryHub::record(QStringLiteral("111222333"),
        QStringLiteral("Kasa"), QStringLiteral("10.0.0.5"), 5900, QString()));
    Page p(hub);
    p.page->_refresh_contacts_tree();
    ModalAnswerer answerer;
    QTreeWidget *tree = p.page->ui().tree_contacts;

    p.page->_rename_selected_contact();
    p.page->_connect_selected_contact();
    p.page->_delete_selected_contact();
    tree->setCurrentItem(tree->topLevelItem(0));
    p.page->_rename_selected_contact();
    p.page->_connect_selected_contact();
    p.page->_delete_selected_contact();

    QStringList texts;
    for (const AnsweredBox &b : answerer.boxes)
        texts << b.title + QLatin1Char('|') + b.text;
    QCOMPARE(texts,
        (QStringList{QStringLiteral("Seçim Yok|Lütfen listeden isim vermek veya düzenlemek "
                                    "istediğiniz makineyi seçin."),
            QStringLiteral("Seçim Yok|Lütfen listeden bağlanmak istediğiniz makineyi seçin."),
            QStringLiteral(
                "Seçim Yok|Lütfen bir grup başlığı değil, altındaki makine kaydını seçin.")}));
    QVERIFY(hub.recording_launcher.prompts_asked.isEmpty());
    QCOMPARE(hub.vault().contacts().size(), 1);
}

void DirectoryTreeTest::delete_forgets_the_pin_with_the_last_record()
{
    DirectoryHub hub;
    auto &v = hub.vault();
    // The same machine saved at two addresses, and a second machine.
    v.add_or_update_contact(DirectoryHub::record(QStringLiteral("111222333"),
        QStringLiteral("Kasa LAN"), QStringLiteral("10.0.0.5"), 5900, QString()));
    v.add_or_update_contact(DirectoryHub::record(QStringLiteral("111222333"),
        QStringLiteral("Kasa VPN"), QStringLiteral("172.16.0.5"), 5900, QString()));
    v.pin_fingerprint(QStringLiteral("111222333"), QStringLiteral("AAAA"));
    Page p(hub);
    p.page->_refresh_contacts_tree();
    QTreeWidget *tree = p.page->ui().tree_contacts;

    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    p.page->_delete_selected_contact();
    QCOMPARE(v.contacts().size(), 1);
    QCOMPARE(v.get_pinned_fingerprint(QStringLiteral("111222333")), QStringLiteral("AAAA"));

    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    p.page->_delete_selected_contact();
    QVERIFY(v.contacts().isEmpty());
    QCOMPARE(v.get_pinned_fingerprint(QStringLiteral("111222333")), QString());
    QVERIFY(hub.audit_lines().contains(
        QStringLiteral("SECURITY|Güvenilen Cihaz Anahtarı Silindi|Cihaz ID=111222333")));
    QCOMPARE(tree->topLevelItem(0)->childCount(), 0);
}

QTEST_MAIN(DirectoryTreeTest)
#include "directory_tree_test.moc"
