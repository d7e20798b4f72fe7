#include "components/network_engine/line_socket.h"

#include <chrono>

#include <QJsonDocument>

#include "components/crypto_protocol.h"

namespace network_engine {

namespace sp = socket_platform;

std::optional<QJsonObject> read_json_line(NativeSocket fd, int timeout_ms)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    QByteArray line;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        sp::PollEntry p{fd, sp::READABLE, 0};
        if (left <= 0 || sp::poll_sockets(&p, 1, int(left)) != 1)
            return std::nullopt;
        char c = 0;
        if (sp::receive(fd, &c, 1) <= 0)
            return std::nullopt;
        if (c == '\n')
            break;
        line.append(c);
        if (line.size() > MAX_CONTROL_LINE)
            return std::nullopt;
    }
    const QJsonDocument doc = crypto_protocol::parse_peer_json(line);
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

bool write_json_line(NativeSocket fd, const QJsonObject &object)
{
    const QByteArray data = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    qsizetype sent = 0;
    while (sent < data.size()) {
        const std::ptrdiff_t n = sp::send(fd, data.constData() + sent, size_t(data.size() - sent));
        if (n <= 0) {
            if (n < 0 && sp::last_error() == sp::SocketError::Interrupted)
                continue;
            return false;
        }
        sent += n;
    }
    return true;
}

NativeSocket connect_tcp_within(const QString &host, int port, int timeout_ms)
{
    return sp::connect_tcp(host, port, timeout_ms).release();
}

} // namespace network_engine
