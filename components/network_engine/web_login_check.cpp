#include "components/network_engine/web_login_check.h"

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
    // Both secrets are always derived and compared, a missing one against a stand-in that
    // cannot match, so the time taken tells neither which one matched nor which are set.
    const crypto_protocol::PasswordVerifier stand_in{
        QByteArray(16, '\0'), crypto_protocol::PBKDF2_ITERATIONS, QByteArray(32, '\0')};
    const QString session = m_host.session_password();
    const bool session_ok = crypto_protocol::password_matches(
        session.isEmpty() ? stand_in : crypto_protocol::session_password_verifier(session),
        password);
    const bool unattended_ok = crypto_protocol::password_matches(
        m_host.identity().unattended_verifier().value_or(stand_in), password);
    if (session_ok && !session.isEmpty())
        return MatchedSecret::Session;
    return unattended_ok ? MatchedSecret::Unattended : MatchedSecret::None;
}

WebLoginCheck::Result WebLoginCheck::check(const QString &peer_ip, const QString &password)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    AuditLogger &audit = m_host.audit();
    Result result;
    if (!m_limiter.allowed(peer_ip)) {
        result.outcome = Outcome::Locked;
        result.retry_after = m_limiter.lockout_left(peer_ip);
        audit.record(QStringLiteral("SECURITY"), QStringLiteral("Web konsolu girişi engellendi"),
            {{QStringLiteral("IP"), peer_ip},
                {QString(), QStringLiteral("Çok fazla hatalı parola")}});
        return result;
    }
    result.matched = password.size() <= MAX_PASSWORD_CHARS && !password.isEmpty()
        ? match(password)
        : MatchedSecret::None;
    if (result.matched == MatchedSecret::None) {
        const bool locked = m_limiter.record_failure(peer_ip);
        result.outcome = locked ? Outcome::Locked : Outcome::Refused;
        result.retry_after = m_limiter.lockout_left(peer_ip);
        QVector<AuditField> fields{{QStringLiteral("IP"), peer_ip}};
        if (locked)
            fields.append({QString(), QStringLiteral("Adres geçici olarak engellendi")});
        audit.record(QStringLiteral("SECURITY"),
            QStringLiteral("Web konsolunda hatalı parola ile giriş denemesi"), fields);
        return result;
    }
    m_limiter.record_success(peer_ip);
    result.outcome = Outcome::Accepted;
    audit.record(QStringLiteral("SECURITY"), QStringLiteral("Web konsoluna giriş yapıldı"),
        {{QStringLiteral("IP"), peer_ip}, {QString(), secret_name(result.matched)}});
    return result;
}

} // namespace network_engine
