// connect_to_remote_device: from what the operator typed to an open, authenticated channel.

#include <algorithm>

#include "components/network_engine.h"
#include "components/network_engine/line_socket.h"
#include "components/network_engine/relay_client.h"

namespace network_engine {

using namespace crypto_protocol;

namespace {

constexpr int CONNECT_TIMEOUT_MS = 5000;
constexpr int HANDSHAKE_TIMEOUT_MS = 10000;
// Reaching the relay, its greeting, and the host taking the connection.
constexpr int RELAY_JOIN_TIMEOUT_MS = 20000;
// Connecting by ID tries every place the device may be, one after the other, within this;
// the addresses leave the relay, tried last, at least RELAY_RESERVE of it.
constexpr auto CONNECT_BY_ID_DEADLINE = std::chrono::seconds(30);
constexpr auto RELAY_RESERVE = std::chrono::seconds(8);
// The host gives a whole login a few seconds and does not wait while our user compares its
// fingerprint. An answer slower than this may find the connection closed: then we connect
// again, with the accepted fingerprint, so the user is not asked twice.
constexpr auto SLOW_TRUST_ANSWER = std::chrono::seconds(3);

struct Endpoint
{
    QString host;
    int port = 0;
};

[[noreturn]] void fail(ErrorReason reason, const QString &text)
{
    throw SecurityError(reason, text);
}

// "192.168.1.20:52000", "[fe80::1]:52000" or "host.example:52000".
Endpoint parse_address(const QString &target)
{
    const QString t = target.trimmed();
    const int colon = t.lastIndexOf(QLatin1Char(':'));
    bool ok = false;
    const int port = colon > 0 ? t.mid(colon + 1).trimmed().toInt(&ok) : 0;
    QString host = colon > 0 ? t.left(colon).trimmed() : QString();
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    if (!ok || port <= 0 || port > 65535 || host.isEmpty())
        fail(ErrorReason::Other,
            QStringLiteral("Geçersiz hedef: \"%1\". 9 haneli bir Cihaz ID ya da IP:Port yazın "
                           "(örnek: 192.168.1.20:52000).")
                .arg(clean_text(t, 80)));
    return {host, port};
}

bool same(const Endpoint &a, const Endpoint &b)
{
    return a.port == b.port && a.host == b.host;
}

// Where a device ID may be reached directly. A saved contact's address comes first: the user
// stored it, while anybody on the local network may announce any ID.
QVector<Endpoint> candidates(const ConnectRequest &r, const QString &id)
{
    QVector<Endpoint> out;
    auto add = [&out](const Endpoint &e) {
        if (!e.host.isEmpty() && e.port > 0 && e.port <= 65535
            && std::none_of(out.begin(), out.end(), [&e](const Endpoint &o) {
                   return same(o, e);
               }))
            out.append(e);
    };
    for (const OrderedRecord &c : r.saved_contacts) {
        if (normalize_device_id(c.text(QStringLiteral("id"))) == id)
            add({c.text(QStringLiteral("host")).trimmed(), c.text(QStringLiteral("port")).toInt()});
    }
    if (r.lan_discovery) {
        for (const LanPeer &p : r.lan_discovery->claims_for(id))
            add({p.host, p.port});
    }
    return out;
}

SecurityError unreachable_error(const Endpoint &to)
{
    return SecurityError(ErrorReason::ConnectionLost,
        QStringLiteral("%1:%2 adresine ulaşılamadı. Karşı bilgisayarın açık ve çevrimiçi "
                       "olduğundan emin olun.")
            .arg(clean_text(to.host, 80))
            .arg(to.port));
}

SecurityError wrong_device_error(const QString &wanted, const QString &answered)
{
    return SecurityError(ErrorReason::FingerprintMismatch,
        QStringLiteral("Yanıt veren cihazın kimliği aranan cihaz kimliğiyle eşleşmiyor (aranan: "
                       "%1, yanıt veren: %2). Bağlantı güvenlik nedeniyle kesildi; yerel ağda "
                       "başka bir cihaz bu kimliği taklit ediyor olabilir.")
            .arg(format_device_id(wanted), format_device_id(answered)));
}

// A TCP connection within the time-out, handed back as a blocking socket.
NativeSocket connect_tcp(const Endpoint &to)
{
    const NativeSocket fd = connect_tcp_within(to.host, to.port, CONNECT_TIMEOUT_MS);
    if (fd == socket_platform::NO_SOCKET)
        throw unreachable_error(to);
    return fd;
}

void report(const ConnectRequest &r, const QString &text)
{
    if (r.status_callback)
        r.status_callback(text);
}

ClientLoginOptions login_options(const ConnectRequest &r)
{
    ClientLoginOptions options;
    options.identity = r.identity;
    options.password = r.password;
    options.requested_mode = r.requested_mode.isEmpty() ? QStringLiteral("full") : r.requested_mode;
    options.expected_fingerprint = r.expected_fingerprint;
    options.trust_callback = r.trust_callback;
    options.handshake_timeout = std::chrono::milliseconds(HANDSHAKE_TIMEOUT_MS);
    return options;
}

/// The time left of an attempt that spans several connections.
struct Deadline
{
    std::chrono::steady_clock::time_point until;

    bool passed() const { return std::chrono::steady_clock::now() >= until; }
    /// At most cap_ms, at least 1 ms.
    int left_ms(int cap_ms) const
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        return int(std::clamp<qint64>(left.count(), 1, cap_ms));
    }
};

/// The login on fd with a device that must have the device ID id. A device of another ID is
/// refused before the operator is asked to trust it and before any password material goes
/// out; with a pinned fingerprint the handshake itself refuses a stranger.
struct IdLogin
{
    const ConnectRequest &request;
    const QString &id;
    const Deadline &deadline;
    /// Set when the far side is not the device asked for.
    bool wrong_device = false;
    /// Set once the device asked for has shown its key: from then on its answer stands.
    bool right_device = false;

    ChannelPtr open(NativeSocket fd);
    /// Whether the failure leaves the device unfound, so the next place may be tried.
    bool unfound(const SecurityError &e) const;
};

ChannelPtr IdLogin::open(NativeSocket fd)
{
    QString answered;
    ClientLoginOptions options = login_options(request);
    options.handshake_timeout = std::chrono::milliseconds(deadline.left_ms(HANDSHAKE_TIMEOUT_MS));
    options.trust_callback = [this, &answered](const QString &device, const QString &fp) {
        if (device != id) {
            answered = device;
            return false;
        }
        right_device = true;
        return request.trust_callback && request.trust_callback(device, fp);
    };
    ChannelPtr channel;
    try {
        channel = open_client_channel(fd, options);
    } catch (const SecurityError &e) {
        wrong_device = !answered.isEmpty() || e.reason() == ErrorReason::FingerprintMismatch;
        if (!answered.isEmpty())
            throw wrong_device_error(id, answered);
        throw;
    }
    // Whatever the path (a relay, a pin stored under another ID), the ID typed is the one
    // that must have answered.
    if (channel->peer_device_id() != id) {
        wrong_device = true;
        const QString peer = channel->peer_device_id();
        channel->close();
        throw wrong_device_error(id, peer);
    }
    return channel;
}

bool IdLogin::unfound(const SecurityError &e) const
{
    if (wrong_device)
        return true;
    // Before a device has shown the right key, a connection that breaks off or never speaks
    // the protocol may be anyone's; a wrong password or a refusal came from the device itself.
    const ErrorReason r = e.reason();
    return !right_device
        && (r == ErrorReason::ConnectionLost || r == ErrorReason::Timeout
            || r == ErrorReason::ProtocolError);
}

/// Why no place gave the device, worst news first: an impostor, then what the relay said,
/// then an address that did not answer.
struct Misses
{
    std::optional<SecurityError> wrong_device;
    std::optional<SecurityError> relay;
    std::optional<SecurityError> direct;

    [[noreturn]] void raise(const QString &id) const
    {
        if (wrong_device)
            throw *wrong_device;
        if (relay)
            throw *relay;
        if (direct)
            throw *direct;
        throw SecurityError(ErrorReason::Timeout,
            QStringLiteral("%1 numaralı cihaza zamanında ulaşılamadı.").arg(format_device_id(id)));
    }
};

// One place: the socket's login, or the miss noted when the device is not there.
ChannelPtr try_login(const ConnectRequest &r, const QString &id, const Deadline &deadline,
    NativeSocket fd, Misses &misses, std::optional<SecurityError> &other)
{
    report(r, QStringLiteral("Şifreli kanal kuruluyor ve parola doğrulanıyor..."));
    IdLogin login{r, id, deadline};
    try {
        return login.open(fd);
    } catch (const SecurityError &e) {
        if (!login.unfound(e))
            throw;
        if (login.wrong_device && !misses.wrong_device)
            misses.wrong_device = e;
        else if (!login.wrong_device)
            other = e;
    }
    return nullptr;
}

// Tries each place in turn: the saved addresses, the addresses announced on the local network,
// then the relay, which knows the device by the key it registered with. A place that cannot be
// reached, where another device answers, or that breaks off before a device has shown its key
// gives way to the next; any other failure (wrong password, a refusal) came from the device
// asked for, or from the operator, and ends the attempt. All of it within one deadline.
ChannelPtr connect_by_id(const ConnectRequest &r, const QString &id)
{
    report(r, QStringLiteral("Cihaz aranıyor: %1").arg(format_device_id(id)));
    const Deadline deadline{std::chrono::steady_clock::now() + CONNECT_BY_ID_DEADLINE};
    // Announced addresses that accept and then say nothing must not use up the relay's time.
    const Deadline direct{deadline.until - RELAY_RESERVE};
    Misses misses;
    for (const Endpoint &to : candidates(r, id)) {
        if (direct.passed())
            break;
        report(r, QStringLiteral("Bağlanılıyor: %1:%2").arg(to.host).arg(to.port));
        const NativeSocket fd =
            connect_tcp_within(to.host, to.port, direct.left_ms(CONNECT_TIMEOUT_MS));
        if (fd == socket_platform::NO_SOCKET) {
            misses.direct = unreachable_error(to);
            continue;
        }
        if (ChannelPtr channel = try_login(r, id, direct, fd, misses, misses.direct))
            return channel;
    }
    if (!deadline.passed()) {
        NativeSocket fd = socket_platform::NO_SOCKET;
        try {
            fd = connect_through_relay(r, id, deadline.left_ms(RELAY_JOIN_TIMEOUT_MS));
        } catch (const SecurityError &e) {
            misses.relay = e;
        }
        if (fd != socket_platform::NO_SOCKET) {
            if (ChannelPtr channel = try_login(r, id, deadline, fd, misses, misses.relay))
                return channel;
        }
    }
    misses.raise(id);
}

/// What the user answered about the host's fingerprint, and whether it came late.
struct TrustAnswer
{
    std::optional<QString> accepted;
    bool slow = false;
};

// Asks the request's trust callback and notes the answer.
std::function<bool(const QString &, const QString &)> noting_trust(
    const ConnectRequest &r, TrustAnswer &answer)
{
    return [&r, &answer](const QString &device_id, const QString &fingerprint) {
        const auto asked = std::chrono::steady_clock::now();
        const bool trusted = r.trust_callback && r.trust_callback(device_id, fingerprint);
        answer.slow = std::chrono::steady_clock::now() - asked >= SLOW_TRUST_ANSWER;
        if (trusted)
            answer.accepted = fingerprint;
        return trusted;
    };
}

bool host_gave_up_waiting(const TrustAnswer &answer, const SecurityError &e)
{
    return answer.accepted && answer.slow
        && (e.reason() == ErrorReason::ConnectionLost || e.reason() == ErrorReason::Timeout);
}

} // namespace

ChannelPtr connect_to_remote_device(const ConnectRequest &r)
{
    if (!r.identity)
        fail(ErrorReason::Other, QStringLiteral("Bu cihazın kimliği yüklenemedi."));
    const QString id = normalize_device_id(r.target_input);
    const bool by_id = is_device_id(id);
    TrustAnswer answer;
    ConnectRequest noted = r;
    noted.trust_callback = noting_trust(r, answer);
    ChannelPtr channel;
    try {
        if (by_id) {
            channel = connect_by_id(noted, id);
        } else {
            const Endpoint to = parse_address(r.target_input);
            report(r, QStringLiteral("Bağlanılıyor: %1:%2").arg(to.host).arg(to.port));
            const NativeSocket fd = connect_tcp(to);
            report(r, QStringLiteral("Şifreli kanal kuruluyor ve parola doğrulanıyor..."));
            channel = open_client_channel(fd, login_options(noted));
        }
    } catch (const SecurityError &e) {
        if (!host_gave_up_waiting(answer, e))
            throw;
        report(r, QStringLiteral("Parmak izi onaylandı; yeniden bağlanılıyor..."));
        ConnectRequest again = r;
        again.expected_fingerprint = answer.accepted;
        return connect_to_remote_device(again);
    }
    report(
        r, QStringLiteral("Bağlantı kuruldu: %1").arg(format_device_id(channel->peer_device_id())));
    return channel;
}

} // namespace network_engine
