// The operator machine's part of the package road of the end-to-end runs (run_e2e.sh and
// run_windows_road.sh call one case per step): build a package with a start password and the
// key lock on this machine's setup page; later, once the other machine has installed it,
// connect to that agent by its device ID and see its screen, and find a third device refused
// though it knows the password; on the Windows machine also click into its screen and send
// Ctrl+Alt+Del.
#include <memory>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include "app/panel/remote_session_widget.h"
#include "app/security/agent_tools.h"
#include "app/security/component_agent_tools.h"
#include "app/security/setup_page.h"
#include "app/session/interactive_remote_canvas.h"
#include "app/shell/lan_service.h"
#include "app/shell/r17_remote_desktop_main_window.h"
#include "app/startup/font_registrar.h"
#include "components/crypto_protocol.h"
#include "components/network_engine.h"
#include "components/ui_components.h"
#include "tests/e2e/operator_desk.h"
#include "tests/e2e/probe_log.h"

using namespace std::chrono_literals;

namespace {

QString env(const char *name)
{
    return qEnvironmentVariable(name);
}

/// The component itself, packaging the application program (not this test program, which is
/// the one running here) and the Windows build's deployed folder, when the run names one, into
/// the folder the run hands over to the other machine.
class RoadAgentTools : public ComponentAgentTools
{
public:
    r17_remote_agent::AgentBundleResult build_remote_agent_bundle(
        const r17_remote_agent::AgentBundleRequest &request) override
    {
        r17_remote_agent::AgentBundleRequest r = request;
        r.agent_program = env("QV_E2E_APP");
        r.output_dir = env("QV_E2E_PACKAGE_DIR");
        r.windows_programs_dir = env("QV_E2E_WINDOWS_PROGRAMS");
        asked = request;
        built = ComponentAgentTools::build_remote_agent_bundle(r);
        return built;
    }

    r17_remote_agent::AgentBundleRequest asked;
    r17_remote_agent::AgentBundleResult built;
};

/// Whether this machine's LAN discovery hears the device announce itself.
bool heard_on_lan(OperatorDesk &desk, const QString &device_id)
{
    for (const auto &peer : desk.window().lan_discovery().get_active_peers()) {
        if (peer.id == device_id)
            return true;
    }
    return false;
}

} // namespace

class E2ePackageRoadTest : public QObject
{
    Q_OBJECT
private slots:
    void build_package_with_key_lock();
    void packaged_agent_serves_controller_only();
    void agent_takes_a_click_and_ctrl_alt_del();
};

void E2ePackageRoadTest::build_package_with_key_lock()
{
    if (env("QV_E2E_PACKAGE_DIR").isEmpty())
        QSKIP("a step of run_e2e.sh");
    OperatorDesk desk;
    auto owned = std::make_unique<RoadAgentTools>();
    RoadAgentTools *tools = owned.get();
    SetupPage page(desk.window(), nullptr, std::move(owned));
    page.show();
    const SetupPageUi &ui = page.ui();
    QTest::keyClicks(ui.inp_pkg_pwd, env("QV_E2E_AGENT_PASSWORD"));
    QTest::mouseClick(
        ui.chk_pkg_lock_key, Qt::LeftButton, {}, QPoint(8, ui.chk_pkg_lock_key->height() / 2));
    QVERIFY(ui.chk_pkg_lock_key->isChecked());
    // The far agent listens where the run expects it; the rest comes from this machine.
    ui.inp_pkg_port->setText(env("QV_E2E_AGENT_PORT"));
    QTest::mouseClick(ui.btn_build_pkg, Qt::LeftButton);

    QCOMPARE(desk.answerer().titles(), QStringList());
    QVERIFY2(tools->built.ok, qPrintable(tools->built.error));
    QCOMPARE(tools->asked.controller_pubkey_b64, desk.window().identity().public_key_b64());
    QVERIFY(tools->asked.restrict_to_controller_key);
    QVERIFY(ui.txt_pkg_result->toPlainText().contains(
        QStringLiteral("• ZIP Arşivi   : ") + tools->built.zip_path));
    QVERIFY(ui.txt_pkg_result->toPlainText().contains(QStringLiteral("Kilidi: AKTİF")));
    QVERIFY(QFileInfo(tools->built.zip_path).isFile());
}

void E2ePackageRoadTest::packaged_agent_serves_controller_only()
{
    const QString device_id = env("QV_E2E_AGENT_DEVICE_ID");
    if (device_id.isEmpty())
        QSKIP("a step of run_e2e.sh");
    const QString fingerprint = env("QV_E2E_AGENT_FINGERPRINT");
    const QString password = env("QV_E2E_AGENT_PASSWORD");
    OperatorDesk desk;
    // The agent announces itself on its network; found there, it is reached by its ID.
    QTRY_VERIFY_WITH_TIMEOUT(heard_on_lan(desk, device_id), 20000);
    desk.answerer().script = {QMessageBox::Yes};
    RemoteSessionWidget *panel =
        desk.connect(crypto_protocol::format_device_id(device_id), password, "full");
    QVERIFY2(panel, qPrintable(desk.answerer().titles().join(QLatin1String(", "))));
    // The first contact shows the fingerprint the installer printed on the far machine.
    QCOMPARE(desk.answerer().titles(), QStringList{"Karşı Cihaz Kimliğini Doğrulayın"});
    QVERIFY(desk.answerer().boxes[0].text.contains(fingerprint));
    QCOMPARE(panel->channel()->peer_device_id(), device_id);
    const QString wrong = OperatorDesk::await_pattern(panel, 20s);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QVERIFY(desk.disconnect(panel));

    // Another device with the right password: the key lock refuses it.
    QTemporaryDir other_home;
    crypto_protocol::DeviceIdentity third(other_home.filePath(QStringLiteral("third")));
    network_engine::ConnectRequest r;
    r.identity = &third;
    r.target_input = env("QV_E2E_AGENT_ADDR");
    r.password = password;
    r.requested_mode = QStringLiteral("full");
    r.trust_callback = [](const QString &, const QString &) {
        return true;
    };
    try {
        network_engine::connect_to_remote_device(r)->close();
        QFAIL("a device other than the controller was admitted");
    } catch (const crypto_protocol::SecurityError &e) {
        QCOMPARE(e.reason(), crypto_protocol::ErrorReason::ControllerKeyRequired);
    }
}

void E2ePackageRoadTest::agent_takes_a_click_and_ctrl_alt_del()
{
    const QString device_id = env("QV_E2E_AGENT_DEVICE_ID");
    const QString probe_log = env("QV_E2E_PROBE_LOG");
    if (device_id.isEmpty() || probe_log.isEmpty())
        QSKIP("a step of run_windows_road.sh");
    OperatorDesk desk;
    QTRY_VERIFY_WITH_TIMEOUT(heard_on_lan(desk, device_id), 20000);
    // Known since the first contact: the agent (restarted or not) is the same machine, so no
    // fingerprint question comes up.
    RemoteSessionWidget *panel = desk.connect(
        crypto_protocol::format_device_id(device_id), env("QV_E2E_AGENT_PASSWORD"), "full");
    QVERIFY2(panel,
        qPrintable(desk.answerer().boxes.isEmpty() ? QStringLiteral("no box")
                                                   : desk.answerer().boxes.constLast().text));
    QCOMPARE(desk.answerer().titles(), QStringList());
    // The host takes input once a frame has gone out.
    const QString wrong = OperatorDesk::await_pattern(panel, 30s);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));

    InteractiveRemoteCanvas *canvas = panel->ui().canvas;
    const QPoint at(canvas->width() * 3 / 5, canvas->height() * 2 / 5);
    const auto remote = canvas->_map_to_remote(at);
    QVERIFY(remote);
    const QPoint pixel(remote->first, remote->second);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
    ProbeLog probe(probe_log);
    QVERIFY2(probe.wait_until(15s,
                 [&] {
                     return probe.clicks().contains(pixel);
                 }),
        qPrintable(QStringLiteral("the window there saw %1 clicks").arg(probe.clicks().size())));

    // The special-key menu's Ctrl+Alt+Del; the run reads the service's call of SendSAS.
    ui_components::ContentComboBox *keys = panel->ui().cmb_special_key;
    const int cad = keys->findData(QStringLiteral("cad"));
    QVERIFY(cad > 0);
    keys->setCurrentIndex(cad);
    QCOMPARE(keys->currentIndex(), 0);
    QVERIFY(desk.disconnect(panel));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    FontRegistrar::register_application_fonts();
    E2ePackageRoadTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "e2e_package_road_test.moc"
