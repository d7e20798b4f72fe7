#include "tests/app/connect/loopback_window.h"

#include <QDir>
#include <QTemporaryDir>

#include "app/panel/remote_session_widget.h"
#include "components/crypto_protocol.h"
#include "components/socket_platform.h"

namespace {

bool no_h264()
{
    return false;
}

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
    RemoteSessionWidget::h264_decoder_probe = &no_h264;
}

int LoopbackWindow::free_loopback_port()
{
    // Taken for a moment and given back: the port is free for the test to hand on.
    const socket_platform::UniqueSocket probe =
        socket_platform::listen_tcp4(QStringLiteral("127.0.0.1"), 0, 1);
    return socket_platform::local_port(probe.get());
}
