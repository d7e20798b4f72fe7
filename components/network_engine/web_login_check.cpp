#include "components/network_engine/web_login_check.h"

#include <algorithm>
#include <thread>

#include "components/network_engine.h"

namespace network_engine {

using crypto_protocol::MatchedSecret;

namespace {

QString secret_name(MatchedSecret m)
{
    return m == MatchedSecret::Unattended ? QStringLiteral("kalıcı parola")
                                          : QStringLiteral("geçici parola");
}

} // namespace

WebLoginCheck::WebLoginCheck(R17HostServer &host)
    : m_host(host)
{
}

MatchedSecret WebLoginCheck::match(const QString &password) const
{
    // Both secrets are always derived and compared, one that is unset against a stand-in that
    // cannot match, so the time taken tells neither which one matched nor which are set.
    const crypto_protocol::PasswordVerifier stand_in{
        QByteArray(16, '\0'), crypto_protocol::PBKDF2_ITERATIONS, QByteArray(32, '\0')};
    const QString session = m_host.session_password();
    const bool offer_session = !session.isEmpty();
    const bool session_ok = crypto_protocol::password_matches(
        offer_session ? crypto_protocol::session_password_verifier(session) : stand_in, password);
    const std::optional<crypto_protocol::PasswordVerifier> unattended =
        m_host.identity().unattended_verifier();
    const bool unattended_ok =
        crypto_protocol::password_matches(unattended.value_or(stand_in), password);
    if (session_ok && offer_session)
        return MatchedSecret::Session;
    return unattended_ok && unattended ? MatchedSecret::Unattended : MatchedSecret::None;
}

WebLoginCheck::Result WebLoginCheck::check(const QString &peer_ip, const QString &password)
{
    AuditLogger &audit = m_host.audit();
    LoginRateLimiter &limiter = m_host.login_limiter();
    // A browser's lock-out is its own: it never locks out a session login from this machine.
    const QString address = QStringLiteral("web:") + peer_ip;
    Result result;
    // A browser has no device key, so under the key lock no password may stand in for it;
    // refused before the password is looked at or any budget is spent.
    if (m_host.identity().restrict_to_controller_key()) {
        result.outcome = Outcome::KeyLocked;
        audit.record(QStringLiteral("SECURITY"),
            QStringLiteral("Anahtar kilidi: web konsolu girişi reddedildi"),
            {{QStringLiteral("IP"), peer_ip}});
        return result;
    }
    const LoginRateLimiter::Charge charge = limiter.charge(
        address, !m_host.session_password().isEmpty() || m_host.identity().unattended_enabled());
    if (!charge.granted) {
        result.outcome = Outcome::Locked;
        result.retry_after = std::max(std::chrono::seconds(1), limiter.lockout_left(address));
        audit.record(QStringLiteral("SECURITY"), QStringLiteral("Web konsolu girişi engellendi"),
            {{QStringLiteral("IP"), peer_ip},
                {QString(), QStringLiteral("Çok fazla hatalı parola")}});
        return result;
    }
    // The wait holds no lock: other browsers' checks go on meanwhile.
    std::this_thread::sleep_for(charge.delay);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        result.matched = password.size() <= MAX_PASSWORD_CHARS && !password.isEmpty()
            ? match(password)
            : MatchedSecret::None;
    }
    if (result.matched == MatchedSecret::None) {
        const bool locked = limiter.settle(charge, false);
        result.outcome = locked ? Outcome::Locked : Outcome::Refused;
        result.retry_after = limiter.lockout_left(address);
        QVector<AuditField> fields{{QStringLiteral("IP"), peer_ip}};
        if (charge.delay.count() > 0)
            fields.append({QString(), QStringLiteral("Denetim geciktirildi")});
        if (locked)
            fields.append({QString(), QStringLiteral("Adres geçici olarak engellendi")});
        audit.record(QStringLiteral("SECURITY"),
            QStringLiteral("Web konsolunda hatalı parola ile giriş denemesi"), fields);
        return result;
    }
    limiter.settle(charge, true);
    result.outcome = Outcome::Accepted;
    audit.record(QStringLiteral("SECURITY"), QStringLiteral("Web konsoluna giriş yapıldı"),
        {{QStringLiteral("IP"), peer_ip}, {QString(), secret_name(result.matched)}});
    return result;
}

} // namespace network_engine
