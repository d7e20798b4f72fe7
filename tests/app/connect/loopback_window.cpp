#include "tests/app/connect/loopback_window.h"

#include <QDir>
#include <QTemporaryDir>

#include "app/launch/connect_flow.h"
#include "app/shell/engine_service_factory.h"
#include "components/crypto_protocol.h"
#include "components/socket_platform.h"

namespace {

class NoH264Services : public EngineServiceFactory
{
public:
    std::unique_ptr<SessionLauncher> make_launcher(AppHub &hub) override
    {
        ConnectFlow::Options options;
        options.panel.h264_decoder_probe = [] {
            return false;
        };
        return std::make_unique<ConnectFlow>(hub, std::move(options));
    }
};

} // namespace

void LoopbackWindow::isolate(const QTemporaryDir &home)
{
    qputenv("HOME", home.path().toUtf8());
    qputenv("QUORVEL_LAN_BROADCAST", "127.255.255.255");
    qputenv("QUORVEL_HOST_BIND", "127.0.0.1");
}

void LoopbackWindow::prepare_identity(const QString &device_name)
{
    // Ports of this run only, so that a test running beside it cannot answer in its place.
    crypto_protocol::DeviceIdentity identity(
        QDir::homePath() + QStringLiteral("/.config/r17_remote_desktop"));
    identity.set_relay_port(free_loopback_port());
    identity.set_listen_port(free_loopback_port());
    identity.set_web_port(free_loopback_port());
    if (!device_name.isEmpty())
        identity.set_device_name(device_name);
}

std::unique_ptr<ServiceFactory> LoopbackWindow::services()
{
    return std::make_unique<NoH264Services>();
}

int LoopbackWindow::free_loopback_port()
{
    // Taken for a moment and given back: the port is free for the test to hand on.
    const socket_platform::UniqueSocket probe =
        socket_platform::listen_tcp4(QStringLiteral("127.0.0.1"), 0, 1);
    return socket_platform::local_port(probe.get());
}
