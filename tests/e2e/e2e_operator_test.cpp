// The operator machine of the end-to-end run (started by run_e2e.sh, which brings up the host).
// Until the main window and the connection centre exist, the cases drive the session through the
// network components; each will then drive a real R17RemoteDesktopMainWindow as a person would
// (page 0, the fingerprint dialog, the canvas). Cases that need that window are skipped.
#include <memory>

#include <QtTest>

#include "app/session/session_messages.h"
#include "components/crypto_protocol.h"
#include "components/network_engine.h"
#include "tests/e2e/operator_session.h"
#include "tests/e2e/pattern_check.h"
#include "tests/e2e/probe_log.h"

using namespace std::chrono_literals;
using crypto_protocol::ErrorReason;
using crypto_protocol::SecurityError;
namespace msg = session_messages;

namespace {

QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

bool shows_pattern(const OperatorSession &s, const os_bridge::DecodedImage &image)
{
    return pattern_check::mismatch(image, s.remote_width(), s.remote_height()).isEmpty();
}

} // namespace

class E2eOperatorTest : public QObject
{
    Q_OBJECT

private:
    QString address() const { return m_host + QLatin1Char(':') + QString::number(m_port); }
    network_engine::ConnectRequest request(const QString &password, const QString &mode);
    std::unique_ptr<OperatorSession> open(const QString &mode);
    /// Opens a session and waits until it shows the host's screen, as a person would before
    /// clicking: the host ignores input until a frame has gone out.
    std::unique_ptr<OperatorSession> open_showing(const QString &mode);
    void click(OperatorSession &s, const QPoint &at);

    std::unique_ptr<crypto_protocol::DeviceIdentity> m_identity;
    QString m_host;
    int m_port = 0;
    QString m_device_id;
    QString m_fingerprint;
    QString m_password;
    QString m_probe_log;

private slots:
    void initTestCase();
    void first_contact_by_address_shows_fingerprint();
    void pinned_fingerprint_passes_and_guards();
    void device_id_found_through_lan_discovery();
    void screen_pattern_reaches_operator();
    void click_and_text_arrive_on_host();
    void remote_folder_listing();
    void remote_command_refused_while_shell_off();
    void view_mode_shows_screen_injects_nothing();
    void wrong_password_refused();
    void lan_pick_on_connection_centre();
    void fingerprint_dialog_then_pin();
    void chat_both_ways();
    void clipboard_both_ways();
    void remote_command_allowed_by_policy();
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
    // The operator's own identity, in its own HOME, as the program would load it.
    m_identity = std::make_unique<crypto_protocol::DeviceIdentity>();
    QVERIFY(m_identity->device_id() != m_device_id);
}

network_engine::ConnectRequest E2eOperatorTest::request(
    const QString &password, const QString &mode)
{
    network_engine::ConnectRequest r;
    r.identity = m_identity.get();
    r.target_input = address();
    r.password = password;
    r.requested_mode = mode;
    r.expected_fingerprint = m_fingerprint;
    return r;
}

std::unique_ptr<OperatorSession> E2eOperatorTest::open(const QString &mode)
{
    return std::make_unique<OperatorSession>(
        network_engine::connect_to_remote_device(request(m_password, mode)));
}

std::unique_ptr<OperatorSession> E2eOperatorTest::open_showing(const QString &mode)
{
    auto s = open(mode);
    s->start_video();
    if (!s->await_frame(20s, [&](const os_bridge::DecodedImage &image) {
            return shows_pattern(*s, image);
        }))
        return nullptr;
    return s;
}

void E2eOperatorTest::click(OperatorSession &s, const QPoint &at)
{
    for (const char *action : {"move", "down", "up"})
        s.send(crypto_protocol::MSG_INPUT_MOUSE,
            msg::mouse_event(QString::fromLatin1(action), at.x(), at.y(), QStringLiteral("left")));
}

void E2eOperatorTest::first_contact_by_address_shows_fingerprint()
{
    auto r = request(m_password, QStringLiteral("full"));
    r.expected_fingerprint.reset();
    QStringList asked;
    r.trust_callback = [&](const QString &id, const QString &fingerprint) {
        asked << id << fingerprint;
        return true;
    };
    OperatorSession s(network_engine::connect_to_remote_device(r));
    QCOMPARE(asked, QStringList({m_device_id, m_fingerprint}));
    QCOMPARE(s.channel()->peer_device_id(), m_device_id);
    QCOMPARE(s.channel()->peer_fingerprint(), m_fingerprint);
    QCOMPARE(s.channel()->session_mode(), QStringLiteral("full"));
    QCOMPARE(s.channel()->peer_name(), QStringLiteral("E2E-Host"));

    // Refusing the unknown host ends the attempt before any password is sent.
    r.trust_callback = [](const QString &, const QString &) {
        return false;
    };
    try {
        network_engine::connect_to_remote_device(r);
        QFAIL("an untrusted host was accepted");
    } catch (const SecurityError &e) {
        QCOMPARE(e.reason(), ErrorReason::FingerprintRefused);
    }
}

void E2eOperatorTest::pinned_fingerprint_passes_and_guards()
{
    auto r = request(m_password, QStringLiteral("full"));
    r.trust_callback = [](const QString &, const QString &) {
        qWarning("asked to trust a pinned host");
        return false;
    };
    OperatorSession s(network_engine::connect_to_remote_device(r));
    QCOMPARE(s.channel()->peer_fingerprint(), m_fingerprint);

    r.expected_fingerprint = QStringLiteral("0000:0000:0000:0000:0000:0000:0000:0000");
    try {
        network_engine::connect_to_remote_device(r);
        QFAIL("a host with another fingerprint was accepted");
    } catch (const SecurityError &e) {
        QCOMPARE(e.reason(), ErrorReason::FingerprintMismatch);
    }
}

void E2eOperatorTest::device_id_found_through_lan_discovery()
{
    network_engine::R17LanDiscoveryService lan(*m_identity);
    try {
        lan.start();
    } catch (const SecurityError &e) {
        // With both machines on 127.0.0.1 the host already holds the discovery port.
        QSKIP(qPrintable(QStringLiteral("discovery port taken on this machine: ") + e.message()));
    }
    const auto heard = [&] {
        for (const auto &peer : lan.get_active_peers())
            if (peer.id == m_device_id)
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(heard(), 10000);
    auto r = request(m_password, QStringLiteral("full"));
    r.target_input = crypto_protocol::format_device_id(m_device_id);
    r.lan_discovery = &lan;
    OperatorSession s(network_engine::connect_to_remote_device(r));
    QCOMPARE(s.channel()->peer_device_id(), m_device_id);
    lan.stop();
}

void E2eOperatorTest::screen_pattern_reaches_operator()
{
    auto s = open(QStringLiteral("full"));
    s->start_video();
    QString last = QStringLiteral("no frame");
    const auto frame = s->await_frame(20s, [&](const os_bridge::DecodedImage &image) {
        last = pattern_check::mismatch(image, s->remote_width(), s->remote_height());
        return last.isEmpty();
    });
    QVERIFY2(frame, qPrintable(last));
    QCOMPARE(s->remote_width(), 1920);
    QCOMPARE(s->remote_height(), 1080);
}

void E2eOperatorTest::click_and_text_arrive_on_host()
{
    auto s = open_showing(QStringLiteral("full"));
    QVERIFY(s);
    const QPoint at(1300, 700);
    click(*s, at);
    s->send(crypto_protocol::MSG_INPUT_KEY, msg::key_text(QStringLiteral("Merhaba e2e")));
    ProbeLog probe(m_probe_log);
    QVERIFY2(probe.wait_until(10s,
                 [&] {
                     return probe.clicks().contains(at)
                         && probe.text().contains(QLatin1String("Merhaba e2e"));
                 }),
        qPrintable(QStringLiteral("probe saw text '%1' and %2 clicks")
                       .arg(probe.text())
                       .arg(probe.clicks().size())));
}

void E2eOperatorTest::remote_folder_listing()
{
    auto s = open(QStringLiteral("full"));
    s->send(crypto_protocol::MSG_FILE_REQ, msg::file_request(QStringLiteral("list"), QString()));
    const auto reply = s->await_record(crypto_protocol::MSG_FILE_RESP, 10s);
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

void E2eOperatorTest::remote_command_refused_while_shell_off()
{
    // The host starts with remote commands off; turning them on needs its security page.
    auto s = open(QStringLiteral("full"));
    s->send(crypto_protocol::MSG_CMD_REQ, msg::command_request(QStringLiteral("echo e2e")));
    const auto reply = s->await_record(crypto_protocol::MSG_CMD_RESP, 10s);
    QVERIFY(reply);
    QCOMPARE(msg::read_command_response(*reply).output,
        QStringLiteral("Uzaktan komut çalıştırma bu bilgisayarda kapalı."));
}

void E2eOperatorTest::view_mode_shows_screen_injects_nothing()
{
    auto view = open_showing(QStringLiteral("view"));
    QVERIFY(view);
    QCOMPARE(view->channel()->session_mode(), QStringLiteral("view"));
    const QPoint dropped(400, 300);
    click(*view, dropped);
    view->send(crypto_protocol::MSG_INPUT_KEY, msg::key_text(QStringLiteral("gorunmez")));
    // The pong proves the host handled the input above; a click of a full session after it is
    // delivered by the X server after anything the view session could have injected.
    QVERIFY(view->ping_barrier(10s));
    auto full = open_showing(QStringLiteral("full"));
    QVERIFY(full);
    const QPoint marker(1500, 900);
    click(*full, marker);
    ProbeLog probe(m_probe_log);
    QVERIFY(probe.wait_until(10s, [&] {
        return probe.clicks().contains(marker);
    }));
    QVERIFY(!probe.clicks().contains(dropped));
    QVERIFY(!probe.text().contains(QLatin1String("gorunmez")));
}

void E2eOperatorTest::wrong_password_refused()
{
    try {
        network_engine::connect_to_remote_device(
            request(QStringLiteral("yanlis-parola"), QStringLiteral("full")));
        QFAIL("a wrong password was accepted");
    } catch (const SecurityError &e) {
        QCOMPARE(e.reason(), ErrorReason::WrongPassword);
    }
    // The refusal leaves the host serving.
    auto s = open(QStringLiteral("file_only"));
    QCOMPARE(s->channel()->session_mode(), QStringLiteral("file_only"));
}

void E2eOperatorTest::lan_pick_on_connection_centre()
{
    QSKIP("picking the LAN peer on page 0 needs the connection centre (issue 8)");
}

void E2eOperatorTest::fingerprint_dialog_then_pin()
{
    QSKIP("the fingerprint dialog and its pin need the connection centre (issue 8)");
}

void E2eOperatorTest::chat_both_ways()
{
    QSKIP("chat through the panel needs the operator's main window with page 0 (issue 8)");
}

void E2eOperatorTest::clipboard_both_ways()
{
    QSKIP("clipboard through the panel needs the operator's main window with page 0 (issue 8)");
}

void E2eOperatorTest::remote_command_allowed_by_policy()
{
    QSKIP("allowing the shell needs the host's security page, which no issue has built yet");
}

QTEST_MAIN(E2eOperatorTest)
#include "e2e_operator_test.moc"
