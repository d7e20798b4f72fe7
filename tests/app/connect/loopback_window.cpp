#include "tests/app/connect/loopback_window.h"

#include <QDir>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/panel/remote_session_widget.h"
#include "components/crypto_protocol.h"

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
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}
