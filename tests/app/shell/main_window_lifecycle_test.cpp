// The main window's services: created and started in order, stopped in order by a real close,
// never left running after a failed start; and what a close means with unattended access on.
#include <stdexcept>

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "app/foundation/app_constants.h"
#include "app/shell/sessions_page.h"
#include "app/shell/status_ticker.h"
#include "app/shell/tray_controller.h"
#include "app/startup/default_page_factory.h"
#include "tests/app/shell/shell_harness.h"

namespace {

/// The application's pages, except that one of them fails to build.
class FailingPageFactory : public DefaultPageFactory
{
public:
    ShellPage *build_page(int index, AppHub &hub, QWidget *parent) override
    {
        if (index == 3)
            throw std::runtime_error("page builder failed");
        return DefaultPageFactory::build_page(index, hub, parent);
    }
};

} // namespace

class MainWindowLifecycleTest : public QObject
{
    Q_OBJECT
private slots:
    void services_start_in_order_data();
    void services_start_in_order();
    void real_close_ends_sessions_then_stops_services_in_order();
    void failed_construction_stops_what_runs_data();
    void failed_construction_stops_what_runs();
    void failing_stop_does_not_stop_the_rest();
    void destruction_without_close_stops_services();
    void close_keeps_serving_while_unattended_data();
    void close_keeps_serving_while_unattended();
    void tray_quit_closes_for_real();
};

void MainWindowLifecycleTest::services_start_in_order_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("host_started");
    QTest::newRow("service running") << "running" << false;
    QTest::newRow("other letter case") << "Running" << true;
    QTest::newRow("empty state") << "" << true;
    QTest::newRow("not installed") << "not installed" << true;
}

void MainWindowLifecycleTest::services_start_in_order()
{
    QFETCH(QString, state);
    QFETCH(bool, host_started);
    ShellHarness h(false);
    h.log->set_service(state);
    h.log->host_start_port = 52999;
    h.build();
    const int relay_port = h.window->identity().relay_port();
    const int listen_port = h.window->identity().listen_port();
    const int bound = host_started ? 52999 : listen_port;
    QStringList expected = {"identity", "preset", "password", "audit", "vault",
        QStringLiteral("relay create 127.0.0.1:%1").arg(relay_port), "relay start",
        "host create gecici12", "host mode full", "host shell off", "host setup off",
        "host relay callback"};
    if (host_started)
        expected << "host start";
    expected << "lan create" << QStringLiteral("lan port %1").arg(bound) << "lan start";
    // The first status tick of the constructor follows; with the service running it asks
    // whether the agent answers.
    QCOMPARE(h.log->events.mid(0, expected.size()), expected);
    QCOMPARE(h.window->bound_port(), bound);
    QCOMPARE(h.window->session_password(), QStringLiteral("gecici12"));
    QCOMPARE(h.window->windowTitle(), APP_TITLE());
    QVERIFY(h.window->client_sessions().isEmpty());
    QVERIFY(h.window->status_ticker()->timer()->isActive());
    QCOMPARE(h.window->status_ticker()->timer()->interval(), 2500);
}

void MainWindowLifecycleTest::real_close_ends_sessions_then_stops_services_in_order()
{
    ShellHarness h;
    QList<QPointer<RemoteSessionWidget>> panels;
    for (const char *name : {"A", "B", "C"}) {
        RemoteSessionWidget *panel =
            h.open_session(QString::fromLatin1(name), QStringLiteral("111222333"));
        QObject::connect(panel, &RemoteSessionWidget::session_closed, [&h, name] {
            h.log->events.append(QStringLiteral("session closed ") + QLatin1String(name));
        });
        panels << panel;
    }
    h.window->create_web_gateway(47180, QStringLiteral("127.0.0.1")).start();
    h.log->events.clear();

    QVERIFY(h.window->close());

    QCOMPARE(h.log->events,
        QStringList({"session closed A", "session closed B", "session closed C", "host stop",
            "lan stop", "web stop", "relay stop"}));
    QVERIFY(h.window->client_sessions().isEmpty());
    for (const auto &panel : panels)
        QVERIFY(panel.isNull() || static_cast<FakeChannel *>(panel->channel().get())->closed());
    // The tick does not bring the host server back after the close.
    h.log->events.clear();
    h.window->_refresh_periodic_status();
    QTest::qWait(50);
    QVERIFY(!h.window->status_ticker()->timer()->isActive());
    h.window.reset();
    QCOMPARE(h.log->events.filter(QStringLiteral("stop")), QStringList());
}

void MainWindowLifecycleTest::failed_construction_stops_what_runs_data()
{
    QTest::addColumn<QString>("failing_step");
    QTest::addColumn<QStringList>("stops");
    QTest::newRow("lan start") << "lan start"
                               << QStringList({"host stop", "lan stop", "relay stop"});
    QTest::newRow("host start") << "host start" << QStringList({"host stop", "relay stop"});
    QTest::newRow("page builder") << "" << QStringList({"host stop", "lan stop", "relay stop"});
}

void MainWindowLifecycleTest::failed_construction_stops_what_runs()
{
    QFETCH(QString, failing_step);
    QFETCH(QStringList, stops);
    ShellHarness h(false);
    if (!failing_step.isEmpty())
        h.log->fail_at << failing_step;
    bool thrown = false;
    try {
        h.build(failing_step.isEmpty() ? std::make_unique<FailingPageFactory>() : nullptr);
    } catch (const std::exception &) {
        thrown = true;
    }
    QVERIFY(thrown);
    QVERIFY(!h.window);
    QCOMPARE(h.log->events.filter(QStringLiteral(" stop")), stops);
}

void MainWindowLifecycleTest::failing_stop_does_not_stop_the_rest()
{
    ShellHarness h;
    h.log->host_stop_fails = true;
    h.log->events.clear();
    QVERIFY(h.window->close());
    QCOMPARE(h.log->events, QStringList({"host stop", "lan stop", "relay stop"}));
}

void MainWindowLifecycleTest::destruction_without_close_stops_services()
{
    ShellHarness h;
    h.log->events.clear();
    h.window.reset();
    QCOMPARE(h.log->events, QStringList({"host stop", "lan stop", "relay stop"}));
}

void MainWindowLifecycleTest::close_keeps_serving_while_unattended_data()
{
    QTest::addColumn<bool>("unattended");
    QTest::addColumn<bool>("tray");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<bool>("minimised");
    QTest::addColumn<bool>("stopped");
    QTest::newRow("unattended off, tray") << false << true << false << false << true;
    QTest::newRow("unattended off, no tray") << false << false << false << false << true;
    QTest::newRow("unattended on, tray") << true << true << true << false << false;
    QTest::newRow("unattended on, no tray") << true << false << false << true << false;
}

void MainWindowLifecycleTest::close_keeps_serving_while_unattended()
{
    QFETCH(bool, unattended);
    QFETCH(bool, tray);
    QFETCH(bool, hidden);
    QFETCH(bool, minimised);
    QFETCH(bool, stopped);
    ShellHarness h;
    h.log->desktop_tray = tray;
    if (unattended)
        h.window->identity().set_unattended_password(QStringLiteral("uzun-parola-1"));
    h.window->showNormal();
    h.log->events.clear();

    const bool closed = h.window->close();

    QCOMPARE(closed, stopped);
    QCOMPARE(h.log->events.contains(QStringLiteral("relay stop")), stopped);
    QCOMPARE(h.window->tray_controller()->tray() != nullptr, hidden);
    QCOMPARE(h.window->isHidden(), hidden || stopped);
    QCOMPARE(h.window->isMinimized(), minimised);
    if (hidden) {
        QSystemTrayIcon *icon = h.window->tray_controller()->tray();
        QCOMPARE(icon->toolTip(), QStringLiteral("Quorvel — gözetimsiz erişim açık"));
        // No icon file where the tests run: the tray still shows something to click.
        QVERIFY(!icon->icon().isNull());
        // Back from the tray and closed again: hidden again, still serving.
        h.window->_show_from_tray();
        QVERIFY(h.window->isVisible());
        QVERIFY(!h.window->close());
        QVERIFY(h.window->isHidden());
        QVERIFY(!h.log->events.contains(QStringLiteral("relay stop")));
    }
}

void MainWindowLifecycleTest::tray_quit_closes_for_real()
{
    ShellHarness h;
    h.log->desktop_tray = true;
    h.window->identity().set_unattended_password(QStringLiteral("uzun-parola-1"));
    h.window->show();
    QVERIFY(!h.window->close());
    h.log->events.clear();
    h.window->_quit_from_tray();
    QCOMPARE(h.log->events, QStringList({"host stop", "lan stop", "relay stop"}));
    QVERIFY(!h.window->tray_controller()->tray()->isVisible());
}

QTEST_MAIN(MainWindowLifecycleTest)
#include "main_window_lifecycle_test.moc"
