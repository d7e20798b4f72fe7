#include "components/network_engine/web_console_router.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "components/network_engine.h"
#include "components/network_engine/web_console_assets.h"

namespace network_engine {

namespace {

constexpr int AUDIT_ROWS = 20;

WebResponse json_response(int status, const QJsonObject &object)
{
    WebResponse r;
    r.status = status;
    r.content_type = "application/json; charset=utf-8";
    r.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return r;
}

WebResponse error_response(int status, const QString &text)
{
    return json_response(status, {{QStringLiteral("error"), text}});
}

// Constant time for equal sizes: the anti-forgery value is a secret of the page.
bool same_secret(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size() || a.isEmpty())
        return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

QString key_lock_text()
{
    return QStringLiteral("Bu bilgisayar anahtar kilidiyle korunuyor: yalnız onu kuran yönetici "
                          "bilgisayar bağlanabilir; web konsoluna parolayla girilemez.");
}

void add_security_headers(WebResponse &r)
{
    // The page loads nothing from elsewhere and may not be framed; nothing is cached.
    r.headers.emplace_back("Content-Security-Policy",
        "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' blob:; "
        "connect-src 'self'; form-action 'self'; frame-ancestors 'none'; base-uri 'none'");
    r.headers.emplace_back("X-Content-Type-Options", "nosniff");
    r.headers.emplace_back("X-Frame-Options", "DENY");
    r.headers.emplace_back("Referrer-Policy", "no-referrer");
    r.headers.emplace_back("Cache-Control", "no-store");
}

QByteArray session_cookie(const QByteArray &token, bool expire)
{
    QByteArray c = QByteArray(WebConsoleRouter::COOKIE_NAME) + '=' + token
        + "; HttpOnly; SameSite=Strict; Path=/";
    if (expire)
        c += "; Max-Age=0";
    return c;
}

} // namespace

WebConsoleRouter::WebConsoleRouter(R17HostServer &host)
    : m_host(host)
    , m_tokens(R17WebGateway::TOKEN_IDLE, R17WebGateway::TOKEN_MAX_AGE)
    , m_login(host)
{
}

bool WebConsoleRouter::same_origin(const WebRequest &request) const
{
    return request.header("origin") == "http://127.0.0.1:" + QByteArray::number(m_port.load());
}

std::optional<WebResponse> WebConsoleRouter::refusal(const WebRequest &request) const
{
    if (request.header_count > R17WebGateway::MAX_HEADERS)
        return error_response(431, QStringLiteral("İstek çok fazla başlık taşıyor."));
    if (request.body_too_large)
        return error_response(413, QStringLiteral("İstek çok büyük."));
    // Only the console's own address: a page that rebinds its name to 127.0.0.1 sends its
    // own name here and is turned away.
    if (request.header("host") != "127.0.0.1:" + QByteArray::number(m_port.load()))
        return error_response(421,
            QStringLiteral("Web konsolu yalnızca http://127.0.0.1:%1 adresinden açılır.")
                .arg(m_port.load()));
    const QByteArray &m = request.method;
    if (m != "GET" && m != "HEAD" && m != "POST")
        return error_response(405, QStringLiteral("Bu istek türü desteklenmiyor."));
    const bool has_origin = request.headers.contains("origin");
    if ((m == "POST" || has_origin) && !same_origin(request))
        return error_response(403, QStringLiteral("İsteğin kaynağı bu konsol değil; reddedildi."));
    return std::nullopt;
}

WebResponse WebConsoleRouter::handle(const WebRequest &request)
{
    WebResponse r;
    if (std::optional<WebResponse> refused = refusal(request))
        r = *refused;
    else
        r = route(request);
    add_security_headers(r);
    return r;
}

WebResponse WebConsoleRouter::route(const WebRequest &request)
{
    if (request.path.startsWith("/api/"))
        return route_api(request);
    if (request.method == "POST")
        return error_response(405, QStringLiteral("Bu istek türü desteklenmiyor."));
    if (std::optional<WebResponse> asset = web_console_asset(request.path))
        return *asset;
    return error_response(404, QStringLiteral("Sayfa bulunamadı."));
}

std::optional<WebConsoleRouter::Login> WebConsoleRouter::login_of(const WebRequest &request)
{
    const QByteArray token = cookie_value(request.header("cookie"), COOKIE_NAME);
    if (const std::optional<QByteArray> csrf =
            m_tokens.csrf_for(token, m_host.identity().key_lock_generation()))
        return Login{token, *csrf};
    return std::nullopt;
}

WebResponse WebConsoleRouter::route_api(const WebRequest &request)
{
    const QByteArray &path = request.path;
    const bool post = request.method == "POST";
    if (path == "/api/login")
        return post ? login(request)
                    : error_response(405, QStringLiteral("Bu istek türü desteklenmiyor."));
    // No login outlasts the key lock, also after the lock is lifted again.
    if (m_host.identity().restrict_to_controller_key()) {
        m_tokens.clear();
        return error_response(403, key_lock_text());
    }
    const std::optional<Login> session = login_of(request);
    if (!session)
        return error_response(401, QStringLiteral("Oturum açmanız gerekiyor."));
    // Every request, reads too: cookies are shared by all ports of 127.0.0.1, so another
    // local server the browser visits may hold ours, but never the page's value.
    if (!same_secret(request.header(CSRF_HEADER), session->csrf))
        return error_response(403, QStringLiteral("Güvenlik jetonu eksik veya geçersiz."));
    if (path == "/api/status" && !post)
        return status();
    if (path == "/api/screen.jpg" && !post)
        return screen();
    if (path == "/api/logout" && post)
        return logout(*session);
    if (path == "/api/disconnect" && post)
        return disconnect(request);
    return error_response(404, QStringLiteral("Sayfa bulunamadı."));
}

WebResponse WebConsoleRouter::login(const WebRequest &request)
{
    const std::optional<QHash<QString, QString>> form = parse_form(request.body);
    if (!form || !form->contains(QStringLiteral("password")))
        return error_response(400, QStringLiteral("Giriş formu okunamadı."));
    // Read before the check: a key lock set while it runs ends the token it gives.
    const quint64 lock_generation = m_host.identity().key_lock_generation();
    const WebLoginCheck::Result result =
        m_login.check(request.peer_ip, form->value(QStringLiteral("password")));
    if (result.outcome == WebLoginCheck::Outcome::Locked) {
        WebResponse r = error_response(429,
            QStringLiteral("Çok fazla hatalı deneme. %1 saniye sonra yeniden deneyin.")
                .arg(result.retry_after.count()));
        r.headers.emplace_back(
            "Retry-After", QByteArray::number(qlonglong(result.retry_after.count())));
        return r;
    }
    if (result.outcome == WebLoginCheck::Outcome::KeyLocked)
        return error_response(403, key_lock_text());
    if (result.outcome == WebLoginCheck::Outcome::Refused)
        return error_response(401, QStringLiteral("Parola hatalı."));
    const WebSessionTokens::Issued issued = m_tokens.issue(lock_generation);
    WebResponse r = json_response(200,
        {{QStringLiteral("ok"), true}, {QStringLiteral("csrf"), QString::fromLatin1(issued.csrf)}});
    r.headers.emplace_back("Set-Cookie", session_cookie(issued.token, false));
    return r;
}

WebResponse WebConsoleRouter::logout(const Login &session)
{
    m_tokens.revoke(session.token);
    m_host.audit().record(
        QStringLiteral("SECURITY"), QStringLiteral("Web konsolundan çıkış yapıldı"), QString());
    WebResponse r = json_response(200, {{QStringLiteral("ok"), true}});
    r.headers.emplace_back("Set-Cookie", session_cookie(QByteArray(), true));
    return r;
}

QJsonObject WebConsoleRouter::sessions_json() const
{
    QJsonArray sessions;
    const QMap<QString, R17HostServer::SessionInfo> active = m_host.active_sessions();
    for (auto it = active.cbegin(); it != active.cend(); ++it) {
        sessions.append(QJsonObject{{QStringLiteral("client_id"), it.key()},
            {QStringLiteral("peer_id"), crypto_protocol::format_device_id(it->peer_device_id)},
            {QStringLiteral("name"), it->peer_name}, {QStringLiteral("mode"), it->session_mode}});
    }
    return {{QStringLiteral("sessions"), sessions}};
}

WebResponse WebConsoleRouter::status() const
{
    QJsonArray audit;
    for (const QJsonObject &e : m_host.audit().read_recent(AUDIT_ROWS)) {
        audit.append(QJsonObject{{QStringLiteral("time"), e.value(QStringLiteral("time"))},
            {QStringLiteral("kind"), e.value(QStringLiteral("kind"))},
            {QStringLiteral("title"), e.value(QStringLiteral("title"))},
            {QStringLiteral("detail"), e.value(QStringLiteral("detail"))}});
    }
    const crypto_protocol::DeviceIdentity &identity = m_host.identity();
    QJsonObject o = sessions_json();
    o.insert(QStringLiteral("device_id"), crypto_protocol::format_device_id(identity.device_id()));
    o.insert(QStringLiteral("device_name"), identity.device_name());
    o.insert(QStringLiteral("relay_status"), m_host.relay_status());
    o.insert(QStringLiteral("relay_detail"), m_host.relay_status_detail());
    o.insert(QStringLiteral("access_mode"), m_host.host_allowed_mode());
    o.insert(QStringLiteral("audit"), audit);
    return json_response(200, o);
}

WebResponse WebConsoleRouter::disconnect(const WebRequest &request)
{
    const std::optional<QHash<QString, QString>> form = parse_form(request.body);
    const QString client_id = form ? form->value(QStringLiteral("client_id")) : QString();
    if (client_id.isEmpty() || client_id.size() > 64)
        return error_response(400, QStringLiteral("Oturum belirtilmedi."));
    if (!m_host.disconnect_peer(client_id))
        return error_response(404, QStringLiteral("Bu oturum artık açık değil."));
    m_host.audit().record(QStringLiteral("SECURITY"),
        QStringLiteral("Web konsolundan oturum sonlandırıldı"),
        {{QStringLiteral("Oturum"), client_id}, {QStringLiteral("IP"), request.peer_ip}});
    return json_response(200, {{QStringLiteral("ok"), true}});
}

WebResponse WebConsoleRouter::screen()
{
    const std::optional<QByteArray> jpeg = m_feed.latest();
    if (!jpeg)
        return error_response(503, QStringLiteral("Ekran görüntüsü henüz alınamadı."));
    WebResponse r;
    r.content_type = "image/jpeg";
    r.body = *jpeg;
    return r;
}

} // namespace network_engine
