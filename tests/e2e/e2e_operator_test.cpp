// The operator machine of the end-to-end run (started by run_e2e.sh, which brings up the host).
// The cases use the application's real main window on this machine's display as a person
// would: page 0's connect form, the fingerprint question, the session panel and its canvas.
// A few cases talk to the host through the network components, for what the window's steps
// leave unchecked (a changed fingerprint, the remote folder listing).
#include <memory>
#include <optional>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

#include "app/connect/connection_center_page.h"
#include "app/directory/directory_page.h"
#include "app/launch/unattended_password_prompt_dialog.h"
#include "app/panel/remote_session_widget.h"
#include "app/panel/session_drawer.h"
#include "app/security/security_audit_page.h"
#include "app/session/interactive_remote_canvas.h"
#include "app/session/session_messages.h"
#include "app/shell/host_service.h"
#include "app/shell/lan_service.h"
#include "app/shell/r17_remote_desktop_main_window.h"
#include "app/transfer/file_transfer_page.h"
#include "components/crypto_protocol.h"
#include "components/network_engine.h"
#include "tests/app/transfer/file_table_probe.h"
#include "tests/e2e/host_display.h"
#include "tests/e2e/operator_desk.h"
#include "tests/e2e/operator_session.h"
#include "tests/e2e/probe_log.h"

using namespace std::chrono_literals;
using crypto_protocol::ErrorReason;
using crypto_protocol::SecurityError;
namespace msg = session_messages;
using file_table_probe::row_named;

namespace {

QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

QString trust_title()
{
    return QStringLiteral("Karşı Cihaz Kimliğini Doğrulayın");
}

/// A widget point inside the canvas's picture and the host pixel it stands for.
std::pair<QPoint, QPoint> canvas_point(RemoteSessionWidget *panel, double fx, double fy)
{
    InteractiveRemoteCanvas *canvas = panel->ui().canvas;
    const QPoint at(int(canvas->width() * fx), int(canvas->height() * fy));
    const auto remote = canvas->_map_to_remote(at);
    return {at, remote ? QPoint(remote->first, remote->second) : QPoint(-1, -1)};
}

QByteArray read_all(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

void click_canvas(RemoteSessionWidget *panel, const QPoint &at)
{
    QTest::mouseClick(panel->ui().canvas, Qt::LeftButton, {}, at);
}

} // namespace

class E2eOperatorTest : public QObject
{
    Q_OBJECT

private:
    QString address() const { return m_host + QLatin1Char(':') + QString::number(m_port); }
    QString device_id_text() const { return crypto_protocol::format_device_id(m_device_id); }
    /// Connects by address and waits until the canvas shows the host's screen, as a person
    /// would before clicking: the host ignores input until a frame has gone out.
    RemoteSessionWidget *open_showing(const QString &mode);
    network_engine::ConnectRequest request(const QString &password, const QString &mode);
    /// Clicks the host's display where `widget` of this machine's window has the point `at`.
    bool click_on_host(QWidget *widget, const QPoint &at);
    /// Clicks the host's remote-shell box on its page 5.
    bool toggle_host_remote_shell();
    /// Runs a command through a new session's drawer; the output view's text.
    QString run_remote_command(const QString &command);

    std::unique_ptr<OperatorDesk> m_desk;
    QString m_host;
    int m_port = 0;
    QString m_device_id;
    QString m_fingerprint;
    QString m_password;
    QString m_probe_log;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void first_contact_by_lan_id_asks_and_pins();
    void pinned_host_passes_by_id_and_address();
    void changed_fingerprint_refused();
    void screen_pattern_reaches_canvas();
    void click_and_text_arrive_on_host();
    void view_mode_shows_screen_injects_nothing();
    void wrong_password_shows_failure_box();
    void closing_session_keeps_window_running();
    void remote_folder_listing();
    void file_only_session_moves_files_on_page_3();
    void remote_command_refused_while_shell_off();
    void clipboard_both_ways();
    void chat_both_ways();
    void remote_command_allowed_by_policy();
    void directory_saves_connects_and_forgets_the_pin();
};

void E2eOperatorTest::initTestCase()
{
    if (env("QV_E2E_HOST_ADDR").isEmpty())
        QSKIP("runs as the operator machine of run_e2e.sh");
    m_host = env("QV_E2E_HOST_ADDR");
    m_port = env("QV_E2E_HOST_PORT").toInt();
    m_device_id = env("QV_E2E_HOST_DEVICE_ID");
    m_fingerprint = env("QV_E2E_HOST_FINGERPRINT");
    m_password = env("QV_E2E_HOST_PASSWORD");
    m_probe_log = env("QV_E2E_PROBE_LOG");
    // The operator's own identity, vault and audit log, in its own HOME.
    m_desk = std::make_unique<OperatorDesk>();
    QVERIFY(m_desk->window().identity().device_id() != m_device_id);
}

void E2eOperatorTest::cleanupTestCase()
{
    m_desk.reset();
}

void E2eOperatorTest::init()
{
    if (m_desk) {
        m_desk->answerer().boxes.clear();
        m_desk->answerer().script.clear();
        m_desk->answerer().prompt_handler = nullptr;
        m_desk->answerer().other_modal = nullptr;
    }
}

void E2eOperatorTest::cleanup()
{
    // A failed case leaves no session behind for the next one.
    if (!m_desk)
        return;
    const QList<RemoteSessionWidget *> left = m_desk->window().client_sessions();
    for (RemoteSessionWidget *panel : left)
        m_desk->disconnect(panel);
}

RemoteSessionWidget *E2eOperatorTest::open_showing(const QString &mode)
{
    RemoteSessionWidget *panel = m_desk->connect(address(), m_password, mode);
    if (!panel)
        return nullptr;
    const QString wrong = OperatorDesk::await_pattern(panel, 20s);
    if (!wrong.isEmpty()) {
        qWarning("%s", qPrintable(wrong));
        return nullptr;
    }
    return panel;
}

network_engine::ConnectRequest E2eOperatorTest::request(
    const QString &password, const QString &mode)
{
    network_engine::ConnectRequest r;
    r.identity = &m_desk->window().identity();
    r.target_input = address();
    r.password = password;
    r.requested_mode = mode;
    r.expected_fingerprint = m_fingerprint;
    return r;
}

void E2eOperatorTest::first_contact_by_lan_id_asks_and_pins()
{
    // The host announces itself on this network's broadcast address; the window hears it.
    LanService &lan = m_desk->window().lan_discovery();
    const auto heard = [&] {
        for (const auto &peer : lan.get_active_peers())
            if (peer.id == m_device_id)
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(heard(), 15000);
    crypto_protocol::EncryptedContactVault &vault = m_desk->window().vault();
    QVERIFY(vault.get_pinned_fingerprint(m_device_id).isEmpty());
    ModalAnswerer &answerer = m_desk->answerer();

    // Refusing the unknown host ends the attempt: no session, no pin.
    answerer.script = {QMessageBox::No, QMessageBox::Ok};
    QVERIFY(!m_desk->connect(device_id_text(), m_password, QStringLiteral("full")));
    QCOMPARE(answerer.titles().value(0), trust_title());
    QVERIFY(answerer.boxes.value(0).text.contains(m_fingerprint));
    QVERIFY(vault.get_pinned_fingerprint(m_device_id).isEmpty());
    QVERIFY(m_desk->window().client_sessions().isEmpty());

    answerer.boxes.clear();
    answerer.script = {QMessageBox::Yes};
    RemoteSessionWidget *panel = m_desk->connect(device_id_text(), m_password, "full");
    QVERIFY(panel);
    QCOMPARE(answerer.titles(), QStringList{trust_title()});
    QVERIFY(answerer.boxes[0].text.contains(m_fingerprint));
    QVERIFY(answerer.boxes[0].text.contains(device_id_text()));
    QCOMPARE(panel->channel()->peer_device_id(), m_device_id);
    QCOMPARE(panel->channel()->peer_name(), QStringLiteral("E2E-Host"));
    QCOMPARE(vault.get_pinned_fingerprint(m_device_id), m_fingerprint);
    QVERIFY(m_desk->disconnect(panel));
}

void E2eOperatorTest::pinned_host_passes_by_id_and_address()
{
    QCOMPARE(m_desk->window().vault().get_pinned_fingerprint(m_device_id), m_fingerprint);
    for (const QString &target : {device_id_text(), address()}) {
        RemoteSessionWidget *panel = m_desk->connect(target, m_password, "full");
        QVERIFY2(panel, qPrintable(target));
        QCOMPARE(m_desk->answerer().titles(), QStringList());
        QCOMPARE(panel->channel()->peer_fingerprint(), m_fingerprint);
        QCOMPARE(panel->channel()->session_mode(), QStringLiteral("full"));
        QVERIFY(m_desk->disconnect(panel));
    }
}

void E2eOperatorTest::changed_fingerprint_refused()
{
    // The window's pin stands for the host's key: one that answers with another is refused.
    auto r = request(m_password, QStringLiteral("full"));
    r.expected_fingerprint = QStringLiteral("0000:0000:0000:0000:0000:0000:0000:0000");
    try {
        network_engine::connect_to_remote_device(r);
        QFAIL("a host with another fingerprint was accepted");
    } catch (const SecurityError &e) {
        QCOMPARE(e.reason(), ErrorReason::FingerprintMismatch);
    }
}

void E2eOperatorTest::screen_pattern_reaches_canvas()
{
    RemoteSessionWidget *panel = m_desk->connect(address(), m_password, "full");
    QVERIFY(panel);
    const QString wrong = OperatorDesk::await_pattern(panel, 20s);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
}

void E2eOperatorTest::click_and_text_arrive_on_host()
{
    RemoteSessionWidget *panel = open_showing(QStringLiteral("full"));
    QVERIFY(panel);
    const auto [at, remote] = canvas_point(panel, 0.68, 0.65);
    QVERIFY(remote.x() >= 0);
    click_canvas(panel, at);
    QTest::keyClicks(panel->ui().canvas, QStringLiteral("Merhaba e2e"));
    ProbeLog probe(m_probe_log);
    QVERIFY2(probe.wait_until(10s,
                 [&, remote = remote] {
                     return probe.clicks().contains(remote)
                         && probe.text().contains(QLatin1String("Merhaba e2e"));
                 }),
        qPrintable(QStringLiteral("probe saw text '%1' and %2 clicks")
                       .arg(probe.text())
                       .arg(probe.clicks().size())));
}

void E2eOperatorTest::view_mode_shows_screen_injects_nothing()
{
    RemoteSessionWidget *view = open_showing(QStringLiteral("view"));
    QVERIFY(view);
    QCOMPARE(view->channel()->session_mode(), QStringLiteral("view"));
    const auto [dropped_at, dropped] = canvas_point(view, 0.21, 0.28);
    click_canvas(view, dropped_at);
    QTest::keyClicks(view->ui().canvas, QStringLiteral("gorunmez"));
    // The host handles one session's records in order, so whatever the view session could
    // have injected comes before its close and so before anything of the next session.
    QVERIFY(m_desk->disconnect(view));

    RemoteSessionWidget *full = open_showing(QStringLiteral("full"));
    QVERIFY(full);
    const auto [marker_at, marker] = canvas_point(full, 0.78, 0.83);
    click_canvas(full, marker_at);
    ProbeLog probe(m_probe_log);
    QVERIFY(probe.wait_until(10s, [&, marker = marker] {
        return probe.clicks().contains(marker);
    }));
    QVERIFY(!probe.clicks().contains(dropped));
    QVERIFY(!probe.text().contains(QLatin1String("gorunmez")));
}

void E2eOperatorTest::wrong_password_shows_failure_box()
{
    QVERIFY(!m_desk->connect(address(), QStringLiteral("yanlis-parola"), "full"));
    QCOMPARE(m_desk->answerer().titles(), QStringList{QStringLiteral("Şifreli Bağlantı Hatası")});
    QVERIFY(m_desk->window().client_sessions().isEmpty());
    // The refusal leaves the host serving.
    m_desk->answerer().boxes.clear();
    RemoteSessionWidget *panel = m_desk->connect(address(), m_password, "full");
    QVERIFY(panel);
    QCOMPARE(m_desk->answerer().titles(), QStringList());
}

void E2eOperatorTest::closing_session_keeps_window_running()
{
    RemoteSessionWidget *panel = open_showing(QStringLiteral("full"));
    QVERIFY(panel);
    QVERIFY(m_desk->disconnect(panel));
    QVERIFY(m_desk->window().isVisible());
    QVERIFY(m_desk->window().host_server().running());
    // run_e2e.sh checks afterwards that the host's program is still running and quits cleanly.
    QCOMPARE(m_desk->answerer().titles(), QStringList());
}

void E2eOperatorTest::remote_folder_listing()
{
    OperatorSession s(network_engine::connect_to_remote_device(request(m_password, "full")));
    s.send(crypto_protocol::MSG_FILE_REQ, msg::file_request(QStringLiteral("list"), QString()));
    const auto reply = s.await_record(crypto_protocol::MSG_FILE_RESP, 10s);
    QVERIFY(reply);
    const msg::FileResponse listing = msg::read_file_response(*reply);
    QVERIFY(listing.ok);
    QVERIFY(listing.path.endsWith(QLatin1String("Quorvel_Dosyalar")));
    QCOMPARE(listing.entries.size(), 2);
    QCOMPARE(listing.entries[0].name, QStringLiteral("Belgeler"));
    QVERIFY(listing.entries[0].is_dir);
    QCOMPARE(listing.entries[1].name, QStringLiteral("e2e_rapor.txt"));
    QVERIFY(!listing.entries[1].is_dir);
    QCOMPARE(listing.entries[1].size, qint64(6));
}

void E2eOperatorTest::file_only_session_moves_files_on_page_3()
{
    const QString host_root = QFileInfo(env("QV_E2E_HOST_FILES")).canonicalFilePath();
    QVERIFY(!host_root.isEmpty());
    RemoteSessionWidget *panel = m_desk->connect(address(), m_password, "file_only");
    QVERIFY(panel);
    QCOMPARE(panel->channel()->session_mode(), QStringLiteral("file_only"));
    // The session lands on page 3 with the host's transfer root listed.
    QCOMPARE(m_desk->window().frame().main_stack->currentIndex(), PAGE_FILES);
    FileTransferPage &files = m_desk->files();
    const FileTransferUi &ui = files.ui();
    QTRY_COMPARE_WITH_TIMEOUT(files.current_remote_dir(), host_root, 10000);
    QCOMPARE(ui.tbl_remote_files->item(0, 0)->text(), QStringLiteral("▸ Belgeler"));
    QCOMPARE(ui.tbl_remote_files->item(1, 0)->text(), QStringLiteral("• e2e_rapor.txt"));

    // A file of this machine goes into the host's "Belgeler", several chunks long.
    QByteArray sent(3 * 256 * 1024 + 777, Qt::Uninitialized);
    for (int i = 0; i < sent.size(); ++i)
        sent[i] = char(i * 7 + (i >> 10));
    const QString local_dir = files.current_local_dir();
    QFile out(local_dir + QStringLiteral("/e2e_gonderilen.bin"));
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(sent) == sent.size());
    out.close();
    QTest::mouseClick(ui.btn_refresh_both, Qt::LeftButton);
    QTRY_VERIFY(row_named(ui.tbl_remote_files, QStringLiteral("Belgeler")) >= 0);
    files._on_remote_file_dblclick(row_named(ui.tbl_remote_files, QStringLiteral("Belgeler")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(
        files.current_remote_dir(), host_root + QStringLiteral("/Belgeler"), 10000);
    ui.tbl_local_files->setCurrentCell(
        row_named(ui.tbl_local_files, QStringLiteral("e2e_gonderilen.bin")), 0);
    QCOMPARE(
        m_desk->transfer_by(ui.btn_file_upload), QStringLiteral("Şifreli Dosya Aktarımı Başarılı"));
    QCOMPARE(read_all(host_root + QStringLiteral("/Belgeler/e2e_gonderilen.bin")), sent);
    QTRY_VERIFY(row_named(ui.tbl_remote_files, QStringLiteral("e2e_gonderilen.bin")) >= 0);

    // The host's file comes back to this machine.
    QTest::mouseClick(ui.btn_rem_up, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(files.current_remote_dir(), host_root, 10000);
    ui.tbl_remote_files->setCurrentCell(
        row_named(ui.tbl_remote_files, QStringLiteral("e2e_rapor.txt")), 0);
    QCOMPARE(m_desk->transfer_by(ui.btn_file_download),
        QStringLiteral("Şifreli Dosya Aktarımı Başarılı"));
    QCOMPARE(read_all(local_dir + QStringLiteral("/e2e_rapor.txt")),
        read_all(host_root + QStringLiteral("/e2e_rapor.txt")));
    QVERIFY(m_desk->disconnect(panel));
}

void E2eOperatorTest::remote_command_refused_while_shell_off()
{
    // The host starts with remote commands off.
    RemoteSessionWidget *panel = m_desk->connect(address(), m_password, "full");
    QVERIFY(panel);
    const SessionDrawerUi &ui = panel->drawer().ui();
    QTest::mouseClick(ui.btn_toggle_drawer, Qt::LeftButton);
    QTest::keyClicks(ui.inp_remote_cmd, QStringLiteral("echo e2e"));
    QTest::mouseClick(ui.btn_remote_cmd_run, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(ui.txt_cmd_output->toPlainText().contains(QStringLiteral(
                                 "Uzaktan komut çalıştırma bu bilgisayarda kapalı.")),
        10000);
}

void E2eOperatorTest::chat_both_ways()
{
    RemoteSessionWidget *panel = m_desk->connect(address(), m_password, "full");
    QVERIFY(panel);
    const SessionDrawerUi &ui = panel->drawer().ui();
    QTest::mouseClick(ui.btn_toggle_drawer, Qt::LeftButton);
    QTest::keyClicks(ui.inp_chat_msg, QStringLiteral("Merhaba ana makine"));
    QTest::mouseClick(ui.btn_chat_send, Qt::LeftButton);

    // The host's user gets a chat window of this operator.
    std::optional<QString> found;
    QTRY_VERIFY_WITH_TIMEOUT(
        (found = host_display::find_window(QStringLiteral("^Sohbet — "))).has_value(), 10000);
    const QString chat_window = *found;
    // No window manager there: the user's click on the window is a focus change.
    QTRY_VERIFY_WITH_TIMEOUT(host_display::xdotool({QStringLiteral("windowfocus"),
                                 QStringLiteral("--sync"), chat_window}),
        5000);
    // What the window lists, copied out of it as its user would: back from the answer field
    // to the history, select all, copy.
    QVERIFY(host_display::xdotool({QStringLiteral("key"), QStringLiteral("shift+Tab"),
        QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")}));
    QTRY_VERIFY_WITH_TIMEOUT(
        host_display::clipboard().contains(QLatin1String(": Merhaba ana makine")), 10000);

    QVERIFY(host_display::xdotool({QStringLiteral("key"), QStringLiteral("Tab")}));
    QVERIFY(host_display::xdotool({QStringLiteral("type"), QStringLiteral("--delay"),
        QStringLiteral("20"), QStringLiteral("Merhaba operator")}));
    QVERIFY(host_display::xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
    QTRY_VERIFY_WITH_TIMEOUT(
        ui.txt_chat_history->toPlainText().contains(QLatin1String("Merhaba operator")), 10000);
}

void E2eOperatorTest::clipboard_both_ways()
{
    RemoteSessionWidget *panel = open_showing(QStringLiteral("full"));
    QVERIFY(panel);
    const QString to_host = QStringLiteral("Operatörden pano: ğüşiöç");
    QApplication::clipboard()->setText(to_host);
    QTRY_COMPARE_WITH_TIMEOUT(host_display::clipboard(), to_host, 10000);

    const QString to_operator = QStringLiteral("Ana makineden pano: İĞÜ");
    host_display::set_clipboard(to_operator);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::clipboard()->text(), to_operator, 10000);
}

bool E2eOperatorTest::click_on_host(QWidget *widget, const QPoint &at)
{
    // X takes device pixels; the program scales its widgets by the screen's pixel density.
    const QPoint global = widget->mapToGlobal(at) * widget->devicePixelRatioF();
    // No --sync: it waits for the pointer to move, forever when it is there already.
    return bool(host_display::xdotool({QStringLiteral("mousemove"), QString::number(global.x()),
        QString::number(global.y()), QStringLiteral("click"), QStringLiteral("1")}));
}

bool E2eOperatorTest::toggle_host_remote_shell()
{
    // Qt's widgets have no X windows of their own. The same program on a screen of the same
    // size lays its pages out alike, so this machine's window shows where the host's box is.
    R17RemoteDesktopMainWindow &mine = m_desk->window();
    mine._switch_nav_page(PAGE_SECURITY);
    QTest::qWait(100);
    const auto *security = dynamic_cast<SecurityAuditPage *>(mine.page(PAGE_SECURITY));
    if (!security)
        return false;
    QCheckBox *box = security->ui().chk_allow_remote_shell;
    return click_on_host(box, QPoint(8, box->height() / 2));
}

QString E2eOperatorTest::run_remote_command(const QString &command)
{
    RemoteSessionWidget *panel = m_desk->connect(address(), m_password, "full");
    if (!panel)
        return QStringLiteral("no session");
    const SessionDrawerUi &ui = panel->drawer().ui();
    QTest::mouseClick(ui.btn_toggle_drawer, Qt::LeftButton);
    QTest::keyClicks(ui.inp_remote_cmd, command);
    QTest::mouseClick(ui.btn_remote_cmd_run, Qt::LeftButton);
    // The output view holds the command line first, then the host's answer.
    const auto answered = [&] {
        return ui.txt_cmd_output->toPlainText().split(QLatin1Char('\n')).size() > 1;
    };
    const QString output = QTest::qWaitFor(answered, 10000) ? ui.txt_cmd_output->toPlainText()
                                                            : QStringLiteral("no answer");
    m_desk->disconnect(panel);
    return output;
}

void E2eOperatorTest::remote_command_allowed_by_policy()
{
    // The host's user raises the program's window over the input probe, opens page 5 and
    // ticks "Uzaktan komut çalıştırmaya izin ver".
    const std::optional<QString> app_window =
        host_display::find_window(QStringLiteral("^Quorvel v"));
    QVERIFY(app_window);
    QVERIFY(host_display::xdotool({QStringLiteral("windowraise"), *app_window}));
    // The window fitter sizes each window by its own start; at the host's size this machine's
    // window lays out as the host's.
    const std::optional<QRect> geometry = host_display::window_geometry(*app_window);
    QVERIFY(geometry);
    const qreal ratio = m_desk->window().devicePixelRatioF();
    m_desk->window().setGeometry(
        QRectF(QPointF(geometry->topLeft()) / ratio, QSizeF(geometry->size()) / ratio).toRect());
    QTest::qWait(200);
    QPushButton *nav = m_desk->window().frame().nav_buttons.value(PAGE_SECURITY);
    QVERIFY(nav);
    QVERIFY(click_on_host(nav, nav->rect().center()));
    QVERIFY(toggle_host_remote_shell());
    const QString allowed = run_remote_command(QStringLiteral("echo e2e-izinli"));
    QVERIFY2(allowed.split(QLatin1Char('\n')).contains(QStringLiteral("e2e-izinli")),
        qPrintable(allowed));

    // Unticked again, the host refuses once more.
    QVERIFY(toggle_host_remote_shell());
    const QString refused = run_remote_command(QStringLiteral("echo e2e-yine"));
    QVERIFY2(refused.contains(QStringLiteral("Uzaktan komut çalıştırma bu bilgisayarda kapalı.")),
        qPrintable(refused));
    QVERIFY(!refused.split(QLatin1Char('\n')).contains(QStringLiteral("e2e-yine")));
}

namespace {

QTreeWidgetItem *row_named(QTreeWidget *tree, const QString &title)
{
    const QList<QTreeWidgetItem *> found =
        tree->findItems(title, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

void E2eOperatorTest::directory_saves_connects_and_forgets_the_pin()
{
    R17RemoteDesktopMainWindow &w = m_desk->window();
    ModalAnswerer &answerer = m_desk->answerer();
    QCOMPARE(w.vault().get_pinned_fingerprint(m_device_id), m_fingerprint);

    // Page 0: the host's ID typed and saved under a name.
    w._switch_nav_page(PAGE_CONNECT);
    const ConnectionCenterUi &ui = m_desk->centre().ui();
    ui.inp_target_id->clear();
    QTest::keyClicks(ui.inp_target_id, device_id_text());
    answerer.other_modal = [](QWidget *modal) {
        if (auto *input = qobject_cast<QInputDialog *>(modal)) {
            input->setTextValue(QStringLiteral("E2E Sunucu"));
            input->accept();
        }
    };
    QTest::mouseClick(ui.btn_add_to_list, Qt::LeftButton);
    QTRY_COMPARE(
        answerer.titles(), QStringList{QStringLiteral("Makine İsimlendirildi ve Kaydedildi")});

    // Page 1: there, and online.
    w._switch_nav_page(PAGE_DIRECTORY);
    auto *directory = dynamic_cast<DirectoryPage *>(w.page(PAGE_DIRECTORY));
    QVERIFY(directory);
    QTreeWidget *tree = directory->ui().tree_contacts;
    const QString title = QStringLiteral("★ E2E Sunucu");
    QVERIFY(row_named(tree, title));
    QTRY_COMPARE(row_named(tree, title)->text(1), QStringLiteral("● Çevrimiçi"));

    // Connected from page 1 with its unattended password; the pin lets it pass unasked.
    tree->setCurrentItem(row_named(tree, title));
    answerer.boxes.clear();
    answerer.prompts = 0;
    answerer.prompt_handler = [this](UnattendedPasswordPromptDialog *d) {
        d->inp_password->setText(m_password);
        d->accept();
    };
    QTest::mouseClick(directory->ui().btn_connect_sel, Qt::LeftButton);
    QCOMPARE(answerer.prompts, 1);
    QCOMPARE(answerer.titles(), QStringList());
    QCOMPARE(w.client_sessions().size(), 1);
    RemoteSessionWidget *panel = w.client_sessions().first();
    QCOMPARE(panel->channel()->peer_device_id(), m_device_id);
    QVERIFY(m_desk->disconnect(panel));

    // Deleted: the pin goes with it, and the next connection asks to confirm the key again.
    w._switch_nav_page(PAGE_DIRECTORY);
    QVERIFY(row_named(tree, title));
    tree->setCurrentItem(row_named(tree, title));
    QTest::mouseClick(directory->ui().btn_del_sel, Qt::LeftButton);
    QVERIFY(!row_named(tree, title));
    QVERIFY(w.vault().get_pinned_fingerprint(m_device_id).isEmpty());
    answerer.boxes.clear();
    answerer.script = {QMessageBox::Yes};
    panel = m_desk->connect(device_id_text(), m_password, QStringLiteral("full"));
    QVERIFY(panel);
    QCOMPARE(answerer.titles(), QStringList{trust_title()});
    QCOMPARE(w.vault().get_pinned_fingerprint(m_device_id), m_fingerprint);
    QVERIFY(m_desk->disconnect(panel));
}

int main(int argc, char **argv)
{
    // The program's own look, so that this machine's window lays out as the host's does; the
    // case that ticks a box on the host's page 5 relies on it.
    OperatorDesk::prepare_application();
    QApplication app(argc, argv);
    OperatorDesk::apply_program_look();
    E2eOperatorTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "e2e_operator_test.moc"
