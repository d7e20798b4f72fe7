// The host's side of the relay: stay registered under this machine's device ID, and take each
// operator the relay announces as if it had connected directly.
#include <QDateTime>

#include "components/network_engine/host_server_state.h"
#include "components/network_engine/line_socket.h"
#include "components/network_engine/relay_client.h"
#include "components/network_engine/relay_protocol.h"

namespace network_engine {

namespace rp = relay_protocol;
namespace sp = socket_platform;
using namespace crypto_protocol;

namespace {

constexpr int RELAY_CONNECT_TIMEOUT_MS = 5000;

QJsonObject signed_request(
    const DeviceIdentity &identity, const char *op, const QByteArray &message)
{
    QJsonObject o = rp::control_line(op, "device_id", identity.device_id());
    o.insert(QStringLiteral("signature"),
        QString::fromLatin1(sign_as_device(identity, message).toBase64()));
    return o;
}

// The peer address a relayed login is counted under: the operator's address as the relay saw it,
// kept apart from direct connections because only the relay vouches for it. A relay that names
// no operator (an older one) puts every relayed login under one shared name.
QString relayed_peer(const QJsonObject &paired)
{
    const QString address = sp::canonical_address(paired.value(QStringLiteral("peer")).toString());
    return address.isEmpty() ? QStringLiteral("röle") : QStringLiteral("röle:") + address;
}

} // namespace

void R17HostServer::State::set_relay_status(const QString &status, const QString &detail)
{
    RelayStatusCallback callback;
    {
        std::lock_guard<std::mutex> lock(policy_mutex);
        if (relay_status == status && relay_status_detail == detail)
            return;
        relay_status = status;
        relay_status_detail = detail;
        callback = on_relay_status;
    }
    if (callback)
        callback(status, detail);
}

void R17HostServer::State::open_relayed(const QString &token, const QString &host, int port)
{
    sp::UniqueSocket socket(connect_tcp_within(host, port, RELAY_CONNECT_TIMEOUT_MS));
    const NativeSocket fd = socket.get();
    if (!socket)
        return;
    const std::optional<QJsonObject> hello = read_json_line(fd, rp::CONTROL_TIMEOUT_MS);
    const QString nonce = hello ? hello->value(QStringLiteral("nonce")).toString() : QString();
    QJsonObject accept =
        signed_request(identity, "accept", rp::accept_message(identity.device_id(), token, nonce));
    accept.insert(QStringLiteral("token"), token);
    const std::optional<QJsonObject> paired = nonce.isEmpty() || !write_json_line(fd, accept)
        ? std::nullopt
        : read_json_line(fd, rp::CONTROL_TIMEOUT_MS);
    if (!paired || paired->value(QStringLiteral("op")).toString() != QLatin1String("paired"))
        return;
    // From here the operator's login arrives on the socket exactly as on a direct connection.
    spawn_connection(
        std::move(socket), QStringLiteral("röle:") + token.left(8), relayed_peer(*paired));
}

bool R17HostServer::State::relay_session(NativeSocket fd, const QString &host, int port)
{
    const QString where = host + QLatin1Char(':') + QString::number(port);
    const std::optional<QJsonObject> hello = read_json_line(fd, rp::CONTROL_TIMEOUT_MS);
    if (!hello)
        return false;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString nonce = hello->value(QStringLiteral("nonce")).toString();
    QJsonObject reg = signed_request(
        identity, "register", rp::register_message(identity.device_id(), now, nonce));
    reg.insert(QStringLiteral("public_key"), identity.public_key_b64());
    reg.insert(QStringLiteral("time"), double(now));
    const std::optional<QJsonObject> answer =
        write_json_line(fd, reg) ? read_json_line(fd, rp::CONTROL_TIMEOUT_MS) : std::nullopt;
    const QString op = answer ? answer->value(QStringLiteral("op")).toString() : QString();
    if (op == QLatin1String("rejected")) {
        set_relay_status(QStringLiteral("rejected"),
            clean_text(answer->value(QStringLiteral("reason")).toString(), 80));
        return true;
    }
    if (op != QLatin1String("registered"))
        return false;
    set_relay_status(QStringLiteral("registered"), where);
    const QJsonObject ping = rp::control_line("ping");
    bool awaiting_pong = false;
    while (!stopping.load()) {
        const std::optional<QJsonObject> line = read_json_line(fd, rp::KEEPALIVE_MS);
        if (!line) {
            // A quiet period: ping once; a second one without an answer means the relay is gone.
            if (awaiting_pong || !write_json_line(fd, ping))
                return true;
            awaiting_pong = true;
            continue;
        }
        awaiting_pong = false;
        if (line->value(QStringLiteral("op")).toString() == QLatin1String("incoming"))
            open_relayed(line->value(QStringLiteral("token")).toString(), host, port);
    }
    return true;
}

void R17HostServer::State::relay_loop()
{
    int delay_ms = 2000;
    while (!stopping.load()) {
        const QString host = relay_host_of(identity);
        const int port = identity.relay_port();
        const QString where = host + QLatin1Char(':') + QString::number(port);
        set_relay_status(QStringLiteral("connecting"), where);
        bool reached = false;
        if (const sp::UniqueSocket socket(connect_tcp_within(host, port, RELAY_CONNECT_TIMEOUT_MS));
            socket) {
            relay_fd = socket.get();
            reached = relay_session(socket.get(), host, port);
            relay_fd = sp::NO_SOCKET;
        }
        if (stopping.load())
            break;
        const bool rejected = policy(&State::relay_status) == QLatin1String("rejected");
        if (!rejected)
            set_relay_status(QStringLiteral("unreachable"), where);
        // A relay that refused us will refuse again soon; one that dropped us may be back.
        delay_ms = rejected ? 30000 : reached ? 2000 : std::min(delay_ms * 2, 30000);
        std::unique_lock<std::mutex> lock(relay_wait_mutex);
        relay_wake.wait_for(lock, std::chrono::milliseconds(delay_ms), [this] {
            return stopping.load();
        });
    }
}

} // namespace network_engine
