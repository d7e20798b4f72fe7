// Page 3 against the real host server over a real loopback channel, with a real session panel
// and its receive thread: listing, a new folder, and files of every size in both directions
// arriving with the same SHA-256, also while the GUI thread is busy; one transfer per session; a
// session closed mid-transfer.
#include <algorithm>
#include <cstring>
#include <memory>

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/panel/remote_session_widget.h"
#include "app/session/remote_client_worker.h"
#include "app/transfer/file_transfer_page.h"
#include "app/transfer/file_transfer_worker.h"
#include "components/crypto_protocol.h"
#include "components/file_transfer.h"
#include "components/network_engine.h"
#include "tests/app/panel/modal_recorder.h"
#include "tests/app/transfer/file_table_probe.h"
#include "tests/app/transfer/transfer_page_fixture.h"

using file_table_probe::answer_next_input;
using file_table_probe::row_named;

namespace {

const QString PASSWORD = QStringLiteral("kalici-parola-1");

QByteArray pattern(qint64 size)
{
    // Blocks that differ from each other, so that a chunk out of place changes the digest.
    QByteArray data;
    data.reserve(int(size));
    for (quint32 block = 0; data.size() < size; ++block) {
        QByteArray b(4096, char(block * 131));
        memcpy(b.data(), &block, sizeof block);
        data += b.left(int(std::min<qint64>(b.size(), size - data.size())));
    }
    return data;
}

bool write_file(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray sha256_of(const QString &path)
{
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f))
        return {};
    return hash.result();
}

QStringList names_in(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

} // namespace

class FileTransferLoopbackTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void list_mkdir_and_files_both_ways();
    void a_download_arrives_while_the_gui_thread_is_busy();
    void one_transfer_per_session_and_close_mid_transfer_data();
    void one_transfer_per_session_and_close_mid_transfer();

private:
    RemoteSessionWidget *open_session();
    /// Runs the button's transfer to its box; the box's title.
    QString transfer_by(QPushButton *button);

    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<QTemporaryDir> m_local;
    std::unique_ptr<crypto_protocol::DeviceIdentity> m_host_id;
    std::unique_ptr<crypto_protocol::DeviceIdentity> m_me;
    std::unique_ptr<network_engine::AuditLogger> m_audit;
    std::unique_ptr<network_engine::R17HostServer> m_server;
    std::unique_ptr<TransferPageFixture> m_hub;
    std::unique_ptr<ModalRecorder> m_boxes;
    QString m_root;
    int m_port = 0;
};

void FileTransferLoopbackTest::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    m_local = std::make_unique<QTemporaryDir>();
    qputenv("HOME", m_home->path().toUtf8());
    m_host_id = std::make_unique<crypto_protocol::DeviceIdentity>(m_home->filePath("host"));
    m_host_id->set_unattended_password(PASSWORD);
    m_host_id->set_listen_port(0);
    m_me = std::make_unique<crypto_protocol::DeviceIdentity>(m_home->filePath("me"));
    m_audit = std::make_unique<network_engine::AuditLogger>(m_host_id->config_dir());
    m_server = std::make_unique<network_engine::R17HostServer>(*m_host_id, QString(), *m_audit);
    m_server->set_bind_host(QStringLiteral("127.0.0.1"));
    m_port = m_server->start();
    m_root = m_server->file_policy().root();
    m_boxes = std::make_unique<ModalRecorder>();
    m_hub = std::make_unique<TransferPageFixture>();
    m_hub->page()._refresh_local_files(m_local->path());
}

void FileTransferLoopbackTest::cleanup()
{
    m_hub.reset(); // closes the sessions and waits for their transfers
    m_boxes.reset();
    m_server->stop();
    m_server.reset();
}

RemoteSessionWidget *FileTransferLoopbackTest::open_session()
{
    network_engine::ConnectRequest r;
    r.identity = m_me.get();
    r.target_input = QStringLiteral("127.0.0.1:%1").arg(m_port);
    r.password = PASSWORD;
    r.requested_mode = QStringLiteral("file_only");
    r.trust_callback = [](const QString &, const QString &) {
        return true;
    };
    crypto_protocol::ChannelPtr channel = network_engine::connect_to_remote_device(r);
    auto *panel =
        new RemoteSessionWidget(channel, new RemoteClientWorker(channel), QStringLiteral("Op"));
    m_hub->open(panel);
    return panel;
}

QString FileTransferLoopbackTest::transfer_by(QPushButton *button)
{
    const int before = m_boxes->boxes.size();
    QTest::mouseClick(button, Qt::LeftButton);
    if (!QTest::qWaitFor(
            [&] {
                return m_boxes->boxes.size() > before;
            },
            60000))
        return QStringLiteral("no box");
    const RecordedBox &box = m_boxes->boxes.constLast();
    return box.title + QLatin1Char('|') + box.text;
}

void FileTransferLoopbackTest::list_mkdir_and_files_both_ways()
{
    const struct
    {
        QString name;
        qint64 size;
    } files[] = {
        {QStringLiteral("bos.bin"), 0},
        {QStringLiteral("tek parça.bin"), 100000},
        {QStringLiteral("çok.bin"), 3 * file_transfer::CHUNK_BYTES + 12345},
    };
    for (const auto &f : files)
        QVERIFY(write_file(m_root + QLatin1Char('/') + f.name, pattern(f.size)));
    RemoteSessionWidget *panel = open_session();
    FileTransferPage &page = m_hub->page();
    const FileTransferUi &ui = page.ui();
    QTRY_COMPARE(ui.tbl_remote_files->rowCount(), 3);
    QCOMPARE(page.current_remote_dir(), m_root);

    // Downloads into the local folder, byte for byte.
    for (const auto &f : files) {
        ui.tbl_remote_files->setCurrentCell(row_named(ui.tbl_remote_files, f.name), 0);
        const QString box = transfer_by(ui.btn_file_download);
        const QString local = m_local->filePath(f.name);
        QCOMPARE(box,
            QStringLiteral("Şifreli Dosya Aktarımı Başarılı|Dosya SHA-256 doğrulamasıyla "
                           "kaydedildi:\n")
                + local);
        QCOMPARE(sha256_of(local), sha256_of(m_root + QLatin1Char('/') + f.name));
        QCOMPARE(QFileInfo(local).size(), f.size);
    }
    QCOMPARE(ui.tbl_local_files->rowCount(), 3); // the pane shows what arrived

    // A new folder, entered by a double-click, receives the uploads.
    answer_next_input(QStringLiteral("gelen"));
    QTest::mouseClick(ui.btn_remote_mkdir, Qt::LeftButton);
    QTRY_VERIFY(row_named(ui.tbl_remote_files, QStringLiteral("gelen")) >= 0);
    page._on_remote_file_dblclick(row_named(ui.tbl_remote_files, QStringLiteral("gelen")), 1);
    const QString inbox = m_root + QStringLiteral("/gelen");
    QTRY_COMPARE(page.current_remote_dir(), inbox);
    for (const auto &f : files) {
        ui.tbl_local_files->setCurrentCell(row_named(ui.tbl_local_files, f.name), 0);
        const QString box = transfer_by(ui.btn_file_upload);
        const QString remote = inbox + QLatin1Char('/') + f.name;
        QCOMPARE(box,
            QStringLiteral("Şifreli Dosya Aktarımı Başarılı|Dosya SHA-256 doğrulamasıyla "
                           "kaydedildi:\n")
                + remote);
        QCOMPARE(sha256_of(remote), sha256_of(m_local->filePath(f.name)));
    }
    QTRY_COMPARE(ui.tbl_remote_files->rowCount(), 3); // listed again after each upload
    QCOMPARE(names_in(inbox).size(), 3); // nothing half-written left beside them
    QVERIFY(!page.running_transfer(panel));
}

void FileTransferLoopbackTest::a_download_arrives_while_the_gui_thread_is_busy()
{
    // The replies and chunks of a running transfer go to it from the receive thread: a GUI
    // thread that handles no event meanwhile (a modal loop elsewhere, a long repaint) holds
    // nothing up.
    const QString name = QStringLiteral("meşgul.bin");
    QVERIFY(write_file(
        m_root + QLatin1Char('/') + name, pattern(3 * file_transfer::CHUNK_BYTES + 777)));
    RemoteSessionWidget *panel = open_session();
    FileTransferPage &page = m_hub->page();
    const FileTransferUi &ui = page.ui();
    QTRY_VERIFY(row_named(ui.tbl_remote_files, name) >= 0);
    ui.tbl_remote_files->setCurrentCell(row_named(ui.tbl_remote_files, name), 0);
    QTest::mouseClick(ui.btn_file_download, Qt::LeftButton);
    FileTransferWorker *worker = page.running_transfer(panel);
    QVERIFY(worker);
    // Blocks the GUI thread until the transfer thread ends, the time-outs of the transfer
    // being the bound.
    QVERIFY(worker->wait());
    QTRY_COMPARE(m_boxes->boxes.size(), 1);
    QCOMPARE(m_boxes->boxes[0].title, QStringLiteral("Şifreli Dosya Aktarımı Başarılı"));
    QCOMPARE(sha256_of(m_local->filePath(name)), sha256_of(m_root + QLatin1Char('/') + name));
}

void FileTransferLoopbackTest::one_transfer_per_session_and_close_mid_transfer_data()
{
    QTest::addColumn<bool>("upload");
    QTest::newRow("download") << false;
    QTest::newRow("upload") << true;
}

void FileTransferLoopbackTest::one_transfer_per_session_and_close_mid_transfer()
{
    QFETCH(bool, upload);
    // Large enough to be caught half-way on a fast machine.
    const QByteArray big = pattern(64 * 1024 * 1024);
    const QString name = QStringLiteral("büyük.bin");
    const QString source = (upload ? m_local->path() : m_root) + QLatin1Char('/') + name;
    const QString target_dir = upload ? m_root : m_local->path();
    QVERIFY(write_file(source, big));
    const QStringList before = names_in(target_dir);
    m_hub->page()._refresh_local_files(m_local->path());
    QPointer<RemoteSessionWidget> panel = open_session();
    FileTransferPage &page = m_hub->page();
    const FileTransferUi &ui = page.ui();
    QTRY_VERIFY(row_named(ui.tbl_remote_files, name) >= 0 || upload);
    QTableWidget *table = upload ? ui.tbl_local_files : ui.tbl_remote_files;
    QPushButton *button = upload ? ui.btn_file_upload : ui.btn_file_download;
    table->setCurrentCell(row_named(table, name), 0);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(page.running_transfer(panel));

    // A second transfer on the same session is refused while the first runs.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(m_boxes->boxes.size(), 1);
    QCOMPARE(m_boxes->boxes[0].title, QStringLiteral("Aktarım Sürüyor"));
    QCOMPARE(m_boxes->boxes[0].text,
        QStringLiteral("Bu bağlantıda bir dosya aktarımı zaten devam ediyor."));

    // Once the file has begun to arrive, the session closes.
    QVERIFY(QTest::qWaitFor(
        [&] {
            return names_in(target_dir) != before;
        },
        30000));
    panel->close_session();
    QVERIFY(!page.running_transfer(panel));
    QTRY_VERIFY(!panel);
    // Neither the final file nor a partial one stays, and nothing is reported.
    QTRY_COMPARE(names_in(target_dir), before);
    QTest::qWait(200);
    QCOMPARE(m_boxes->boxes.size(), 1);
    QVERIFY(m_hub->client_sessions().isEmpty());
}

QTEST_MAIN(FileTransferLoopbackTest)
#include "file_transfer_loopback_test.moc"
