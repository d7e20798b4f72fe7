// The whole road on one machine: the application's main window, on its real services bound to
// loopback, connects to its own host server with the loopback test, and a session tab opens.
#include <QApplication>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "app/connect/connection_center_page.h"
#include "app/panel/remote_session_widget.h"
#include "app/session/remote_client_worker.h"
#include "app/shell/host_service.h"
#include "app/shell/r17_remote_desktop_main_window.h"
#include "app/shell/service_factory.h"
#include "app/shell/sessions_page.h"
#include "app/startup/default_page_factory.h"
#include "components/crypto_protocol.h"
#include "tests/app/connect/loopback_window.h"
#include "tests/support/modal_answerer.h"

class LoopbackSessionTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void loopback_test_opens_a_session_tab();
};

void LoopbackSessionTest::initTestCase()
{
    LoopbackWindow::prepare_identity();
}

void LoopbackSessionTest::loopback_test_opens_a_session_tab()
{
    R17RemoteDesktopMainWindow window(
        LoopbackWindow::services(), std::make_unique<DefaultPageFactory>());
    if (!window.host_server().running())
        QSKIP("A system service serves this machine; the application's own host server is off.");
    auto *page = dynamic_cast<ConnectionCenterPage *>(window.page(PAGE_CONNECT));
    QVERIFY(page);
    // The device ID is reached through the loopback relay once the host has registered there.
    QTRY_COMPARE_WITH_TIMEOUT(
        window.host_server().relay_status(), QStringLiteral("registered"), 15000);
    ModalAnswerer answerer;
    answerer.script = {QMessageBox::Yes};

    page->_connect_local_loopback_test();

    QCOMPARE(answerer.titles(), QStringList{QStringLiteral("Karşı Cihaz Kimliğini Doğrulayın")});
    QCOMPARE(window.client_sessions().size(), 1);
    RemoteSessionWidget *panel = window.client_sessions().first();
    QCOMPARE(panel->channel()->peer_device_id(), window.identity().device_id());
    QCOMPARE(panel->channel()->session_mode(), QStringLiteral("full"));
    QVERIFY(panel->worker()->isRunning() || panel->worker()->isFinished());
    QCOMPARE(window.sessions_page()->ui().session_tabs->currentWidget(), panel);
    QCOMPARE(window.vault().get_pinned_fingerprint(window.identity().device_id()),
        window.identity().fingerprint());

    // Without a display to capture the host side ends the session at once; either way it
    // goes from the list when it ends.
    if (!window.client_sessions().isEmpty())
        panel->close_session();
    QTRY_VERIFY(window.client_sessions().isEmpty());
    QTRY_VERIFY(window.host_server().active_sessions().isEmpty());
}

int main(int argc, char **argv)
{
    // Before anything reads the home folder: the identity, vault and audit log go to a
    // temporary one, and every server binds loopback only.
    QTemporaryDir home;
    LoopbackWindow::isolate(home);
    QApplication app(argc, argv);
    LoopbackSessionTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "loopback_session_test.moc"
