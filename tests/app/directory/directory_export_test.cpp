// The directory backup: its exact bytes for a small fixture (key order as stored, Turkish
// letters as themselves, the escapes JSON needs, no password, no final line break), and the
// page writing it. A failed write is in directory_export_full_disk_test.cpp.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include "app/directory/directory_export.h"
#include "app/directory/directory_page.h"
#include "tests/app/directory/directory_hub.h"
#include "tests/support/modal_answerer.h"

using crypto_protocol::OrderedRecord;

class DirectoryExportTest : public QObject
{
    Q_OBJECT
private slots:
    void exact_bytes();
    void page_writes_the_vault();
};

void DirectoryExportTest::exact_bytes()
{
    DirectoryExport::Content c;
    c.exported_at = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7));
    c.device_id = QStringLiteral("129453341");
    c.device_name = QStringLiteral("Şube \"Ana\" PC");
    c.groups = QStringList{QStringLiteral("Müşteriler"), QStringLiteral("Depo\\Arşiv")};
    OrderedRecord odd{{QStringLiteral("zeta"), 1.5}, {QStringLiteral("id"), QString()},
        {QStringLiteral("password"), QStringLiteral("gizli")},
        {QStringLiteral("notes"), QStringLiteral("a\tb\nc\x01😀")},
        {QStringLiteral("tags"), QJsonArray{}}, {QStringLiteral("ok"), true}};
    c.contacts = {DirectoryHub::record(QStringLiteral("111222333"), QStringLiteral("Kasa"),
                      QStringLiteral("10.0.0.5"), 5900, QStringLiteral("Müşteriler")),
        odd};

    const QByteArray expected = QStringLiteral("{\r\n"
                                               "  \"exported_at\": \"2026-03-04 05:06:07\",\r\n"
                                               "  \"device_id\": \"129453341\",\r\n"
                                               "  \"device_name\": \"Şube \\\"Ana\\\" PC\",\r\n"
                                               "  \"groups\": [\r\n"
                                               "    \"Müşteriler\",\r\n"
                                               "    \"Depo\\\\Arşiv\"\r\n"
                                               "  ],\r\n"
                                               "  \"contacts\": [\r\n"
                                               "    {\r\n"
                                               "      \"id\": \"111222333\",\r\n"
                                               "      \"name\": \"Kasa\",\r\n"
                                               "      \"host\": \"10.0.0.5\",\r\n"
                                               "      \"port\": 5900,\r\n"
                                               "      \"password\": \"\",\r\n"
                                               "      \"group\": \"Müşteriler\",\r\n"
                                               "      \"os\": \"Windows 10/11\",\r\n"
                                               "      \"notes\": \"not\"\r\n"
                                               "    },\r\n"
                                               "    {\r\n"
                                               "      \"zeta\": 1.5,\r\n"
                                               "      \"id\": \"\",\r\n"
                                               "      \"password\": \"\",\r\n"
                                               "      \"notes\": \"a\\tb\\nc\\u0001😀\",\r\n"
                                               "      \"tags\": [],\r\n"
                                               "      \"ok\": true\r\n"
                                               "    }\r\n"
                                               "  ]\r\n"
                                               "}")
                                    .toUtf8();
    QCOMPARE(DirectoryExport::to_json(c, "\r\n"), expected);
    QCOMPARE(DirectoryExport::to_json({}, "\n"),
        QByteArray("{\n  \"exported_at\": \"\",\n  \"device_id\": \"\",\n  \"device_name\": \"\",\n"
                   "  \"groups\": [],\n  \"contacts\": []\n}"));
}

void DirectoryExportTest::page_writes_the_vault()
{
    DirectoryHub hub;
    hub.vault().add_or_update_contact(DirectoryHub::record(QStringLiteral("111222333"),
        QStringLiteral("Kasa"), QStringLiteral("10.0.0.5"), 5900, QStringLiteral("Müşteriler")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rehber")); // no ending added
    QStringList asked;
    DirectoryPage::Options o;
    o.ask_export_path = [&] {
        asked << path;
        return path;
    };
    DirectoryPage page(hub, std::move(o), nullptr);
    page.set_quick_access_row(hub.row);
    ModalAnswerer answerer;

    page.r17_export_user_data();
    QCOMPARE(answerer.titles(), QStringList{QStringLiteral("Dışa Aktarıldı")});
    QCOMPARE(answerer.boxes.at(0).text,
        QStringLiteral("Cihaz ve müşteri listeniz dışa aktarıldı:\n") + path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QVERIFY(text.contains("\"device_id\": \"" + hub.identity().device_id().toUtf8() + '"'));
    QVERIFY(text.contains("\"name\": \"Kasa\""));

    // A path in a folder that does not exist: a box says so, no success box.
    const QString missing = dir.filePath(QStringLiteral("yok/rehber.json"));
    QVERIFY(!page.export_to(missing));
    QCOMPARE(answerer.titles().last(), QStringLiteral("Dışa Aktarma Hatası"));
}

QTEST_MAIN(DirectoryExportTest)
#include "directory_export_test.moc"
