#include "tests/app/panel/panel_harness.h"

#include <QCoreApplication>
#include <QEvent>

#include "app/panel/detached_session_window.h"
#include "app/session/remote_client_worker.h"

PanelHarness::PanelHarness(const HarnessOptions &options, FakeSessionHost *shared_host)
    : channel(std::make_shared<FakeChannel>())
    , worker(new RemoteClientWorker(channel))
    , own_host(shared_host ? nullptr : std::make_unique<FakeSessionHost>())
    , host(shared_host ? *shared_host : *own_host)
{
    channel->set_peer_name(options.peer_name);
    channel->set_peer_device_id(options.peer_id);
    channel->set_session_mode(options.mode);
    if (options.fail_sends)
        channel->fail_sends(QStringLiteral("Bağlantı koptu."));
    RemoteSessionWidget::Options panel_options;
    panel_options.h264_decoder_probe = [h264 = options.h264] {
        return h264;
    };
    panel = new RemoteSessionWidget(
        channel, worker, QStringLiteral("Operatör"), options.loopback, std::move(panel_options));
    host.add_session(panel);
}

PanelHarness::~PanelHarness()
{
    if (panel) {
        QPointer<DetachedSessionWindow> window = panel->detached_window();
        delete panel.data();
        delete window.data();
    }
    settle();
}

void PanelHarness::settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}
