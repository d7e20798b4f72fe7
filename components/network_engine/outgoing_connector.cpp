// connect_to_remote_device: from what the operator typed to an open, authenticated channel.

#include "components/network_engine.h"
#include "components/network_engine/line_socket.h"
#include "components/network_engine/relay_client.h"

namespace network_engine {

using namespace crypto_protocol;

namespace {

constexpr int CONNECT_TIMEOUT_MS = 5000;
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

std::optional<Endpoint> from_lan(const ConnectRequest &r, const QString &id)
{
    if (!r.lan_discovery)
        return std::nullopt;
    for (const LanPeer &p : r.lan_discovery->get_active_peers()) {
        if (p.id == id && !p.host.isEmpty() && p.port > 0)
            return Endpoint{p.host, p.port};
    }
    return std::nullopt;
}

std::optional<Endpoint> from_contacts(const ConnectRequest &r, const QString &id)
{
    for (const OrderedRecord &c : r.saved_contacts) {
        if (normalize_device_id(c.text(QStringLiteral("id"))) != id)
            continue;
        const QString host = c.text(QStringLiteral("host")).trimmed();
        const int port = c.text(QStringLiteral("port")).toInt();
        if (!host.isEmpty() && port > 0 && port <= 65535)
            return Endpoint{host, port};
    }
    return std::nullopt;
}

// A TCP connection within the time-out, handed back as a blocking socket.
int connect_tcp(const Endpoint &to)
{
    const int fd = connect_tcp_within(to.host, to.port, CONNECT_TIMEOUT_MS);
    if (fd < 0)
        fail(ErrorReason::ConnectionLost,
            QStringLiteral("%1:%2 adresine ulaşılamadı. Karşı bilgisayarın açık ve çevrimiçi "
                           "olduğundan emin olun.")
                .arg(clean_text(to.host, 80))
                .arg(to.port));
    return fd;
}

void report(const ConnectRequest &r, const QString &text)
{
    if (r.status_callback)
        r.status_callback(text);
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
    const bool by_id = id.size() == 9 && std::all_of(id.begin(), id.end(), [](QChar c) {
        return c.isDigit();
    });
    int fd = -1;
    if (by_id) {
        report(r, QStringLiteral("Cihaz aranıyor: %1").arg(format_device_id(id)));
        std::optional<Endpoint> to = from_lan(r, id);
        if (!to)
            to = from_contacts(r, id);
        if (!to)
            fd = connect_through_relay(r, id);
        else {
            report(r, QStringLiteral("Bağlanılıyor: %1:%2").arg(to->host).arg(to->port));
            fd = connect_tcp(*to);
        }
    } else {
        const Endpoint to = parse_address(r.target_input);
        report(r, QStringLiteral("Bağlanılıyor: %1:%2").arg(to.host).arg(to.port));
        fd = connect_tcp(to);
    }
    report(r, QStringLiteral("Şifreli kanal kuruluyor ve parola doğrulanıyor..."));
    ClientLoginOptions options;
    options.identity = r.identity;
    options.password = r.password;
    options.requested_mode = r.requested_mode.isEmpty() ? QStringLiteral("full") : r.requested_mode;
    options.expected_fingerprint = r.expected_fingerprint;
    TrustAnswer answer;
    options.trust_callback = noting_trust(r, answer);
    options.handshake_timeout = std::chrono::milliseconds(10000);
    ChannelPtr channel;
    try {
        channel = open_client_channel(fd, options);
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
