// Page 3 on scripted session channels: which session the page works on, what it asks of it,
// how it reads what comes back, and the local pane's answer to a folder it cannot open.
#include <memory>

#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/panel/remote_session_widget.h"
#include "app/session/remote_client_worker.h"
#include "app/shell/app_hub.h"
#include "app/transfer/file_transfer_page.h"
#include "app/transfer/file_transfer_worker.h"
#include "components/crypto_protocol.h"
#include "components/ui_components.h"
#include "tests/app/panel/modal_recorder.h"
#include "tests/app/transfer/file_table_probe.h"
#include "tests/app/transfer/transfer_page_fixture.h"
#include "tests/support/fake_channel.h"

using crypto_protocol::MSG_FILE_REQ;
using crypto_protocol::MSG_FILE_RESP;

using file_table_probe::answer_next_input;

namespace {

struct Session
{
    std::shared_ptr<FakeChannel> channel;
    QPointer<RemoteSessionWidget> panel;

    /// The file requests sent so far, as "op path".
    QStringList requests() const
    {
        QStringList out;
        for (const FakeChannel::Sent &s : channel->sent_of_type(MSG_FILE_REQ))
            out << s.record.value("op").toString() + QLatin1Char(' ')
                    + s.record.value("path").toString();
        return out;
    }
};

Session open_session(TransferPageFixture &hub, const QString &mode, const QString &name)
{
    Session s{std::make_shared<FakeChannel>(), nullptr};
    s.channel->set_session_mode(mode);
    s.channel->set_peer_name(name);
    auto *worker = new RemoteClientWorker(s.channel);
    s.panel = new RemoteSessionWidget(s.channel, worker, QStringLiteral("Operatör"));
    hub.open(s.panel);
    return s;
}

QJsonObject listing(const QString &path, const QJsonArray &entries)
{
    return {{"op", "list"}, {"ok", true}, {"path", path}, {"entries", entries}};
}

QJsonObject entry(const QString &name, bool is_dir, double size = 0)
{
    return {{"name", name}, {"path", "/r/" + name}, {"is_dir", is_dir}, {"size", size}};
}

QStringList rows(const QTableWidget *table)
{
    QStringList out;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 3; ++c)
            cells << (table->item(r, c) ? table->item(r, c)->text() : QStringLiteral("?"));
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

class FileTransferPageTest : public QObject
{
    Q_OBJECT

private slots:
    void no_session_shows_empty_state();
    void session_without_file_rights_is_never_asked();
    void switching_sessions_resets_the_remote_pane();
    void listing_rows_and_malformed_replies_data();
    void listing_rows_and_malformed_replies();
    void windows_host_paths_go_up_and_join_by_its_rules();
    void unreadable_local_folder_says_so();
    void transfer_buttons_check_the_selection();
    void closed_session_frees_its_transfer_slot();
};

void FileTransferPageTest::no_session_shows_empty_state()
{
    TransferPageFixture hub;
    const FileTransferUi &ui = hub.page().ui();
    QCOMPARE(ui.cmb_file_session->count(), 0);
    QCOMPARE(ui.cmb_file_session->placeholderText(), QStringLiteral("Açık bağlantı yok"));
    for (QWidget *w :
        {static_cast<QWidget *>(ui.btn_file_upload), static_cast<QWidget *>(ui.btn_file_download),
            static_cast<QWidget *>(ui.btn_remote_mkdir),
            static_cast<QWidget *>(ui.inp_remote_path)})
        QVERIFY(!w->isEnabled());
    QVERIFY(ui.tbl_remote_files->isHidden());
    QVERIFY(!ui.remote_files_empty->isHidden());
    QCOMPARE(ui.remote_files_empty->text(),
        QStringLiteral("Önce bir bilgisayara bağlanın.\nUzak klasörleriniz burada görünecek."));
    // The local pane lists the home folder from the start.
    QCOMPARE(ui.inp_local_path->text(), QDir::homePath());
}

void FileTransferPageTest::session_without_file_rights_is_never_asked()
{
    TransferPageFixture hub;
    Session view = open_session(hub, QStringLiteral("view"), QStringLiteral("İzleme PC"));
    const FileTransferUi &ui = hub.page().ui();
    QCOMPARE(
        ui.cmb_file_session->currentText(), QStringLiteral("◆ Oturum #1: İzleme PC (123 456 789)"));
    QCOMPARE(ui.remote_files_empty->text(), QStringLiteral("Bu oturumda dosya aktarım izni yok."));
    QVERIFY(ui.tbl_remote_files->isHidden());
    QVERIFY(!ui.btn_file_upload->isEnabled());
    // Its panel's "Dosya" button opens page 3, and still nothing is asked of it.
    emit view.panel->open_file_transfer_requested(view.panel);
    QCOMPARE(hub.pages_shown, QList<int>{PAGE_FILES});
    QTest::mouseClick(ui.btn_refresh_both, Qt::LeftButton);
    // A listing its host sends anyway fills nothing.
    view.channel->push_json(MSG_FILE_RESP, listing("/r", {entry("a.txt", false, 3)}));
    TransferPageFixture::settle();
    QCOMPARE(view.requests(), QStringList());
    QCOMPARE(ui.tbl_remote_files->rowCount(), 0);
    QVERIFY(hub.page().current_remote_dir().isEmpty());
}

void FileTransferPageTest::switching_sessions_resets_the_remote_pane()
{
    TransferPageFixture hub;
    Session a = open_session(hub, QStringLiteral("full"), QStringLiteral("A"));
    Session b = open_session(hub, QStringLiteral("file_only"), QStringLiteral("B"));
    const FileTransferUi &ui = hub.page().ui();
    QCOMPARE(ui.cmb_file_session->currentIndex(), 0); // the first session stays chosen
    // Every rebuild of the list asks the chosen session again; B is asked nothing yet.
    QCOMPARE(a.requests(), (QStringList{"list ", "list "}));
    QCOMPARE(b.requests(), QStringList());
    a.channel->push_json(MSG_FILE_RESP, listing("/a", {entry("a1.txt", false, 1)}));
    QTRY_COMPARE(ui.tbl_remote_files->rowCount(), 1);

    // Choosing B shows none of A's files and asks B for its own starting folder.
    ui.cmb_file_session->setCurrentIndex(1);
    QCOMPARE(ui.tbl_remote_files->rowCount(), 0);
    QVERIFY(ui.inp_remote_path->text().isEmpty());
    QCOMPARE(b.requests(), QStringList{"list "});
    // A's late reply is not B's folder.
    a.channel->push_json(MSG_FILE_RESP, listing("/a", {entry("a2.txt", false, 1)}));
    TransferPageFixture::settle();
    QCOMPARE(ui.tbl_remote_files->rowCount(), 0);
    b.channel->push_json(MSG_FILE_RESP, listing("/b", {entry("b1", true), entry("b2", true)}));
    QTRY_COMPARE(ui.tbl_remote_files->rowCount(), 2);
    QCOMPARE(ui.inp_remote_path->text(), QStringLiteral("/b"));

    // Back on A, A is asked for the folder it showed last.
    ui.cmb_file_session->setCurrentIndex(0);
    QCOMPARE(a.requests().constLast(), QStringLiteral("list /a"));
    QCOMPARE(ui.inp_remote_path->text(), QStringLiteral("/a"));
    QCOMPARE(ui.tbl_remote_files->rowCount(), 0);

    // A closes: B becomes the choice, numbered 1, and is asked for its own folder.
    a.panel->close_session();
    TransferPageFixture::settle();
    QCOMPARE(ui.cmb_file_session->count(), 1);
    QCOMPARE(ui.cmb_file_session->currentText(), QStringLiteral("◆ Oturum #1: B (123 456 789)"));
    QCOMPARE(b.requests().constLast(), QStringLiteral("list /b"));
}

void FileTransferPageTest::listing_rows_and_malformed_replies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("dir");
    QTest::newRow("folder and files") << QByteArray(
        R"({"op":"list","ok":true,"path":"/r","entries":[{"name":"Belgeler","path":"/r/Belgeler","is_dir":true},
        {"name":"a.txt","path":"/r/a.txt","size":1024},{"name":"b","path":"/r/b","size":0},
        {"name":"c.iso","path":"/r/c.iso","size":1234567}]})")
                                      << QStringList{"▸ Belgeler|Klasör|-", "• a.txt|Dosya|1,024 B",
                                             "• b|Dosya|0 B", "• c.iso|Dosya|1,234,567 B"}
                                      << "/r";
    QTest::newRow("empty folder") << QByteArray(R"({"op":"list","ok":true,"path":"/r/bos"})")
                                  << QStringList() << "/r/bos";
    QTest::newRow("refused") << QByteArray(R"({"op":"list","ok":false,"path":"/x","error":"yok"})")
                             << QStringList{"• eski|Dosya|1 B"} << "/eski";
    QTest::newRow("ok not a flag")
        << QByteArray(R"({"op":"list","ok":"true","path":"/x","entries":[]})")
        << QStringList{"• eski|Dosya|1 B"} << "/eski";
    QTest::newRow("entries not a list")
        << QByteArray(R"({"op":"list","ok":true,"path":"/r","entries":{"name":"x"}})")
        << QStringList() << "/r";
    QTest::newRow("junk entries and sizes")
        << QByteArray(
               R"({"op":"list","ok":true,"path":"/r","entries":[7,"x",null,[],{"name":12},{},
        {"name":"neg","size":-5},{"name":"huge","size":1e300},{"name":"frac","size":2.5},
        {"name":"str","size":"9"}]})")
        << QStringList{"• neg|Dosya|0 B", "• huge|Dosya|0 B", "• frac|Dosya|0 B", "• str|Dosya|0 B"}
        << "/r";
    QTest::newRow("path not text")
        << QByteArray(R"({"op":"list","ok":true,"path":5,"entries":[{"name":"a"}]})")
        << QStringList{"• a|Dosya|0 B"} << "";
    QTest::newRow("other op") << QByteArray(R"({"op":"exec","ok":true,"path":"/x"})")
                              << QStringList{"• eski|Dosya|1 B"} << "/eski";
    QTest::newRow("transfer op nobody takes")
        << QByteArray(R"({"op":"download_chunk","ok":true,"path":"/x","entries":[]})")
        << QStringList{"• eski|Dosya|1 B"} << "/eski";
}

void FileTransferPageTest::listing_rows_and_malformed_replies()
{
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, shown);
    QFETCH(QString, dir);
    TransferPageFixture hub;
    Session s = open_session(hub, QStringLiteral("full"), QStringLiteral("PC"));
    const FileTransferUi &ui = hub.page().ui();
    s.channel->push_json(MSG_FILE_RESP,
        listing("/eski", {QJsonObject{{"name", "eski"}, {"path", "/eski/eski"}, {"size", 1}}}));
    QTRY_COMPARE(ui.tbl_remote_files->rowCount(), 1);
    s.channel->push(MSG_FILE_RESP, reply.simplified());
    // A marker reply after it: once that has arrived, the reply under test has been handled.
    s.channel->push_json(MSG_FILE_RESP, {{"op", "mkdir"}, {"ok", true}});
    QTRY_COMPARE(s.requests().size(), 2);
    QCOMPARE(rows(ui.tbl_remote_files), shown);
    QCOMPARE(hub.page().current_remote_dir(), dir);
    QCOMPARE(ui.inp_remote_path->text(), dir);
    QVERIFY(s.panel); // the session lives on
}

void FileTransferPageTest::windows_host_paths_go_up_and_join_by_its_rules()
{
    TransferPageFixture hub;
    Session s = open_session(hub, QStringLiteral("full"), QStringLiteral("Win"));
    const FileTransferUi &ui = hub.page().ui();
    // With no folder listed yet, "Üst Klasör" asks for nothing.
    QTest::mouseClick(ui.btn_rem_up, Qt::LeftButton);
    QCOMPARE(s.requests(), QStringList{"list "});
    s.channel->push_json(MSG_FILE_RESP, listing("C:\\Users\\x", {}));
    QTRY_COMPARE(hub.page().current_remote_dir(), QStringLiteral("C:\\Users\\x"));
    QTest::mouseClick(ui.btn_rem_up, Qt::LeftButton);
    answer_next_input(QStringLiteral("  yeni  "));
    QTest::mouseClick(ui.btn_remote_mkdir, Qt::LeftButton);
    QCOMPARE(s.requests(), (QStringList{"list ", "list C:\\Users", "mkdir C:\\Users\\x\\yeni"}));
    // The answer to the new folder lists the folder again.
    s.channel->push_json(MSG_FILE_RESP, {{"op", "mkdir"}, {"ok", false}});
    QTRY_COMPARE(s.requests().constLast(), QStringLiteral("list C:\\Users\\x"));
    // A blank name sends nothing.
    answer_next_input(QStringLiteral("   "));
    QTest::mouseClick(ui.btn_remote_mkdir, Qt::LeftButton);
    QCOMPARE(s.requests().size(), 4);
}

void FileTransferPageTest::unreadable_local_folder_says_so()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("alt")));
    TransferPageFixture hub;
    FileTransferPage &page = hub.page();
    const FileTransferUi &ui = page.ui();
    page._refresh_local_files(dir.path());
    QCOMPARE(rows(ui.tbl_local_files), QStringList{"▸ alt|Klasör|-"});
    QVERIFY(ui.local_files_error->isHidden());

    const QString missing = dir.filePath(QStringLiteral("yok"));
    ui.inp_local_path->setText(missing);
    QTest::keyClick(ui.inp_local_path, Qt::Key_Return);
    QVERIFY(!ui.local_files_error->isHidden());
    QCOMPARE(ui.local_files_error->text(), QStringLiteral("Klasör bulunamadı: ") + missing);
    // The pane stays on the folder it could show.
    QCOMPARE(page.current_local_dir(), dir.path());
    QCOMPARE(ui.inp_local_path->text(), dir.path());
    QCOMPARE(ui.tbl_local_files->rowCount(), 1);

    // A double-click on the folder row enters it, and the note goes.
    page._on_local_file_dblclick(0, 2);
    QCOMPARE(page.current_local_dir(), dir.filePath(QStringLiteral("alt")));
    QVERIFY(ui.local_files_error->isHidden());
    QTest::mouseClick(ui.btn_loc_up, Qt::LeftButton);
    QCOMPARE(page.current_local_dir(), dir.path());
}

void FileTransferPageTest::transfer_buttons_check_the_selection()
{
    ModalRecorder boxes;
    TransferPageFixture hub;
    FileTransferPage &page = hub.page();
    page._upload_selected_local_file();
    page._download_selected_remote_file();
    Session s = open_session(hub, QStringLiteral("full"), QStringLiteral("PC"));
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("klasor")));
    page._refresh_local_files(dir.path());
    page.ui().tbl_local_files->setCurrentCell(-1, -1);
    page._upload_selected_local_file();
    page.ui().tbl_local_files->setCurrentCell(0, 1);
    page._upload_selected_local_file();
    s.channel->push_json(MSG_FILE_RESP, listing("/r", {entry("d", true)}));
    QTRY_COMPARE(page.ui().tbl_remote_files->rowCount(), 1);
    page._download_selected_remote_file();
    page.ui().tbl_remote_files->setCurrentCell(0, 0);
    page._download_selected_remote_file();
    QStringList seen;
    for (const RecordedBox &b : boxes.boxes)
        seen << b.title + QLatin1Char('|') + b.text;
    QCOMPARE(seen,
        (QStringList{"Bağlantı Yok|Önce karşı bilgisayara uzak masaüstü bağlantısı kurun.",
            "Bağlantı Yok|Önce karşı bilgisayara bağlantı kurun.",
            "Dosya Seçin|Lütfen sol tablodan karşıya gönderilecek bir dosya seçin.",
            "Uyarı|Lütfen gönderilecek bir dosya seçin.",
            "Dosya Seçin|Lütfen sağ tablodan indirilecek uzak dosyayı seçin.",
            "Uyarı|Lütfen indirilecek bir dosya seçin."}));
    QVERIFY(!page.running_transfer(s.panel));
    QCOMPARE(s.requests(), (QStringList{"list "}));
}

void FileTransferPageTest::closed_session_frees_its_transfer_slot()
{
    ModalRecorder boxes;
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("a.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("abc") == 3);
    file.close();
    TransferPageFixture hub;
    FileTransferPage &page = hub.page();
    page._refresh_local_files(dir.path());
    const auto upload_on = [&](const Session &s) {
        s.channel->clear_sent();
        page.ui().tbl_local_files->setCurrentCell(0, 0);
        page._upload_selected_local_file();
        // The far side never answers: the transfer waits on its thread.
        QTRY_VERIFY(!s.channel->sent_of_type(MSG_FILE_REQ).isEmpty());
    };
    Session first = open_session(hub, QStringLiteral("full"), QStringLiteral("Eski"));
    upload_on(first);
    QPointer<FileTransferWorker> worker = page.running_transfer(first.panel);
    QVERIFY(worker);
    // Closing cancels it at once; its late result shows nothing and frees nothing twice.
    first.panel->close_session();
    QVERIFY(!page.running_transfer(first.panel));
    QTRY_VERIFY(!worker);
    QVERIFY(!first.panel);

    // A new session (maybe at the freed panel's address) is not busy with the old transfer.
    Session second = open_session(hub, QStringLiteral("full"), QStringLiteral("Yeni"));
    upload_on(second);
    QVERIFY(page.running_transfer(second.panel));
    QCOMPARE(second.channel->sent_of_type(MSG_FILE_REQ).constFirst().record.value("op"),
        QJsonValue("upload"));
    QVERIFY(boxes.boxes.isEmpty());
}

QTEST_MAIN(FileTransferPageTest)
#include "file_transfer_page_test.moc"
