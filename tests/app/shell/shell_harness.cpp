#include "tests/app/shell/shell_harness.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>

#include "app/session/remote_client_worker.h"
#include "app/shell/status_ticker.h"
#include "app/shell/system_service_watcher.h"
#include "app/startup/default_page_factory.h"

namespace {

bool no_h264()
{
    return false;
}

} // namespace

ShellHarness::ShellHarness(bool build_now)
{
    if (build_now)
        build();
}

ShellHarness::~ShellHarness()
{
    window.reset();
    settle();
}

void ShellHarness::build(std::unique_ptr<PageFactory> pages)
{
    if (!pages)
        pages = std::make_unique<DefaultPageFactory>();
    window = std::make_unique<R17RemoteDesktopMainWindow>(
        std::make_unique<FakeServiceFactory>(log, home.path()), std::move(pages));
}

RemoteSessionWidget *ShellHarness::open_session(const QString &peer_name, const QString &peer_id)
{
    auto channel = std::make_shared<FakeChannel>();
    channel->set_peer_name(peer_name);
    channel->set_peer_device_id(peer_id);
    RemoteSessionWidget::Options options;
    options.h264_decoder_probe = &no_h264;
    auto *panel = new RemoteSessionWidget(channel, new RemoteClientWorker(channel),
        QStringLiteral("Operatör"), false, std::move(options));
    window->add_client_session(panel);
    return panel;
}

bool ShellHarness::read_service(const QString &state, bool active)
{
    log->set_service(state, active);
    SystemServiceWatcher *watcher = window->status_ticker()->service_watcher();
    watcher->refresh();
    // A reading already under way may hold the old answer; the one asked for follows it.
    const bool agent_matters = state == QLatin1String("running");
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        const SystemServiceWatcher::Reading &r = watcher->cached();
        if (r.state == state && (!agent_matters || r.active == active))
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return false;
}

void ShellHarness::settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}
