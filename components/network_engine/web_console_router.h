// WebConsoleRouter - answers the local web console's requests: the request checks (Host,
// Origin, method, sizes, the login's cookie and anti-forgery header), the login and logout,
// the status the page shows, cutting a session off, and the screen picture. Free of the HTTP
// library, so tests and the fuzzer drive it directly. Thread-safe: the console's threads call it at
// once.
#pragma once

#include <atomic>
#include <optional>

#include <QJsonObject>

#include "components/network_engine/web_login_check.h"
#include "components/network_engine/web_request.h"
#include "components/network_engine/web_screen_feed.h"
#include "components/network_engine/web_session_tokens.h"

namespace network_engine {

class R17HostServer;

class WebConsoleRouter
{
public:
    static constexpr const char *COOKIE_NAME = "qv_console";
    static constexpr const char *CSRF_HEADER = "x-quorvel-csrf";

    explicit WebConsoleRouter(R17HostServer &host);

    /// The port the console answers on; Host and Origin must name it.
    void set_port(int port) { m_port = port; }
    WebScreenFeed &screen_feed() { return m_feed; }
    /// Ends every login token.
    void end_all_logins() { m_tokens.clear(); }

    WebResponse handle(const WebRequest &request);

    /// Why a request is refused before it is routed, or no value when it may go on.
    std::optional<WebResponse> refusal(const WebRequest &request) const;

private:
    struct Login
    {
        QByteArray token;
        QByteArray csrf;
    };
    std::optional<Login> login_of(const WebRequest &request);
    bool same_origin(const WebRequest &request) const;

    WebResponse route(const WebRequest &request);
    WebResponse route_api(const WebRequest &request);
    WebResponse login(const WebRequest &request);
    WebResponse logout(const Login &login);
    WebResponse status() const;
    WebResponse disconnect(const WebRequest &request);
    WebResponse screen();
    QJsonObject sessions_json() const;

    R17HostServer &m_host;
    std::atomic<int> m_port{0};
    WebSessionTokens m_tokens;
    WebLoginCheck m_login;
    WebScreenFeed m_feed;
};

} // namespace network_engine
