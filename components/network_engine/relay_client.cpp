#include "components/network_engine/relay_client.h"

#include <algorithm>
#include <chrono>

#include "components/network_engine/line_socket.h"
#include "components/network_engine/relay_protocol.h"

namespace network_engine {

using namespace crypto_protocol;

namespace {

constexpr int RELAY_CONNECT_TIMEOUT_MS = 5000;

} // namespace

QString relay_host_of(const DeviceIdentity &identity)
{
    const QString host = identity.relay_host().trimmed();
    return host.isEmpty() ? QStringLiteral("127.0.0.1") : host;
}

NativeSocket connect_through_relay(
    const ConnectRequest &request, const QString &device_id, int timeout_ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // Each step's own bound, cut to what is left of the whole.
    const auto within = [until](int step_ms) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        return int(std::clamp<qint64>(left.count(), 1, step_ms));
    };
    const QString host = relay_host_of(*request.identity);
    const int port = request.identity->relay_port();
    const QString shown = format_device_id(device_id);
    if (request.status_callback)
        request.status_callback(
            QStringLiteral("Röle üzerinden aranıyor: %1 (%2:%3)").arg(shown, host).arg(port));
    socket_platform::UniqueSocket socket(
        connect_tcp_within(host, port, within(RELAY_CONNECT_TIMEOUT_MS)));
    const NativeSocket fd = socket.get();
    if (!socket)
        throw SecurityError(ErrorReason::ConnectionLost,
            QStringLiteral(
                "%1 numaralı cihaz yerel ağda bulunamadı ve röle sunucusuna (%2:%3) ulaşılamadı.")
                .arg(shown, clean_text(host, 80))
                .arg(port));
    const std::optional<QJsonObject> hello =
        read_json_line(fd, within(relay_protocol::CONTROL_TIMEOUT_MS));
    if (!hello
        || !write_json_line(fd, relay_protocol::control_line("join", "device_id", device_id)))
        throw SecurityError(ErrorReason::ProtocolError,
            QStringLiteral("Röle sunucusu beklenmeyen bir yanıt verdi."));
    const std::optional<QJsonObject> answer = read_json_line(
        fd, within(R17RelayServer::JOIN_TIMEOUT_MS + relay_protocol::CONTROL_TIMEOUT_MS));
    const QString op = answer ? answer->value(QStringLiteral("op")).toString() : QString();
    if (op == QLatin1String("joined"))
        return socket.release();
    if (op == QLatin1String("error"))
        throw SecurityError(ErrorReason::ConnectionLost,
            QStringLiteral("%1: %2").arg(
                shown, clean_text(answer->value(QStringLiteral("reason")).toString(), 120)));
    throw SecurityError(
        ErrorReason::Timeout, QStringLiteral("Röle sunucusu %1 için yanıt vermedi.").arg(shown));
}

} // namespace network_engine
