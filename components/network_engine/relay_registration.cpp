// The host's side of the relay as the relay serves it: a registration proved by the host's key,
// kept while the host pings, replaced only by the same key.
#include <limits>

#include <QDateTime>

#include "components/network_engine/line_socket.h"
#include "components/network_engine/relay_protocol.h"
#include "components/network_engine/relay_server_state.h"

namespace network_engine {

namespace rp = relay_protocol;

namespace {

// Why a registration is refused, or empty when its ID, clock and signature hold.
QString registration_refusal(const QJsonObject &request, const QString &nonce)
{
    const QString id = request.value(QStringLiteral("device_id")).toString();
    const QString key = request.value(QStringLiteral("public_key")).toString();
    const std::optional<qint64> time =
        crypto_protocol::json_integer(request.value(QStringLiteral("time")),
            std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    const QByteArray signature =
        QByteArray::fromBase64(request.value(QStringLiteral("signature")).toString().toLatin1());
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (id.isEmpty() || crypto_protocol::device_id_for_public_key(key) != id)
        return QStringLiteral("Cihaz kimliği anahtarla uyuşmuyor.");
    if (!time)
        return QStringLiteral("Kayıt isteğindeki saat geçersiz.");
    // Compared as bounds, never as a difference: the peer's value may be anywhere in qint64.
    if (*time < now - rp::MAX_CLOCK_SKEW_SECS || *time > now + rp::MAX_CLOCK_SKEW_SECS)
        return QStringLiteral("Saat farkı çok büyük.");
    if (!crypto_protocol::verify_device_signature(
            key, rp::register_message(id, *time, nonce), signature))
        return QStringLiteral("İmza doğrulanamadı.");
    return {};
}

} // namespace

void R17RelayServer::State::serve_host(
    NativeSocket fd, const QString &source, const QJsonObject &request, const QString &nonce)
{
    const QString id = request.value(QStringLiteral("device_id")).toString();
    auto control = std::make_shared<RelayHost>();
    control->fd = fd;
    control->public_key =
        QByteArray::fromBase64(request.value(QStringLiteral("public_key")).toString().toLatin1());
    control->source = source;
    QString refusal = registration_refusal(request, nonce);
    RelayRegistry::ClaimResult claimed;
    // Held until "registered" is out: an operator may find the registration at once, and its
    // "incoming" must not come first or mix with it.
    std::unique_lock<std::mutex> line_lock(control->write_mutex);
    if (refusal.isEmpty()) {
        std::lock_guard<std::mutex> lock(mutex);
        claimed = registry.claim(id, control);
    }
    if (claimed.claim == RelayRegistry::Claim::OtherKey)
        refusal = QStringLiteral("Bu cihaz kimliği başka bir anahtarla kayıtlı.");
    else if (claimed.claim == RelayRegistry::Claim::AddressFull)
        refusal = QStringLiteral("Bu adresten kayıtlı cihaz sayısı sınıra ulaştı.");
    if (!refusal.isEmpty()) {
        write_json_line(fd, rp::control_line("rejected", "reason", refusal));
        line_lock.unlock();
        audit.record(QStringLiteral("SECURITY"), QStringLiteral("Röle kaydı reddedildi"),
            QStringLiteral("Cihaz=%1 | %2").arg(clean_text(id, 20), refusal));
        release(fd);
        return;
    }
    write_json_line(fd, rp::control_line("registered"));
    line_lock.unlock();
    if (claimed.replaced) {
        // The same key registering again (a host that reconnected): its older line goes.
        std::lock_guard<std::mutex> lock(claimed.replaced->write_mutex);
        socket_platform::shutdown_both(claimed.replaced->fd);
    }
    keep_registration(control);
    end_registration(id, control);
}

void R17RelayServer::State::keep_registration(const std::shared_ptr<RelayHost> &control)
{
    // Keep-alive: the host pings; two silent periods end the registration. Only this thread
    // reads the line and changes fd, so reading it here without the lock is safe.
    while (!stopping.load()) {
        const std::optional<QJsonObject> line =
            read_json_line(control->fd, 2 * rp::KEEPALIVE_MS + 5000);
        if (!line)
            break;
        if (line->value(QStringLiteral("op")).toString() == QLatin1String("ping")) {
            std::lock_guard<std::mutex> lock(control->write_mutex);
            write_json_line(control->fd, rp::control_line("pong"));
        }
    }
}

void R17RelayServer::State::end_registration(
    const QString &id, const std::shared_ptr<RelayHost> &control)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        registry.withdraw(id, control);
    }
    NativeSocket fd = socket_platform::NO_SOCKET;
    {
        // Others write to or shut down fd only under write_mutex and while it is set, so
        // none of them can reach a later socket that reuses the number.
        std::lock_guard<std::mutex> lock(control->write_mutex);
        std::swap(fd, control->fd);
    }
    release(fd);
}

} // namespace network_engine
