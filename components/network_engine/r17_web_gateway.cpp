// The local web console on libmicrohttpd: one thread per connection, bounded in number, size
// and time; every request goes through WebConsoleRouter.
#include <condition_variable>
#include <mutex>
#include <thread>

#include <microhttpd.h>

#include "components/network_engine.h"
#include "components/network_engine/web_connection_budget.h"
#include "components/network_engine/web_console_router.h"

namespace network_engine {

namespace {

// Headers of one request must fit here, or the library answers 431 itself.
constexpr size_t CONNECTION_MEMORY_BYTES = 32 * 1024;
// A connection that sends nothing for this long is closed.
constexpr unsigned IDLE_TIMEOUT_SECS = 10;
// Connections past the budget that are cut off but not closed yet still hold a place in the
// library; it refuses connections beyond the budget and these.
constexpr int CLOSING_CONNECTIONS = 8;
constexpr std::chrono::milliseconds DEADLINE_TICK{200};

quint64 connection_key(MHD_Connection *connection)
{
    const MHD_ConnectionInfo *info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? quint64(reinterpret_cast<quintptr>(info->socket_context)) : 0;
}

MHD_Result collect_header(void *cls, MHD_ValueKind, const char *key, const char *value)
{
    auto *request = static_cast<WebRequest *>(cls);
    const QByteArray name = QByteArray(key ? key : "").toLower();
    if (!request->headers.contains(name))
        request->headers.insert(name, QByteArray(value ? value : ""));
    return MHD_YES;
}

QString peer_ip_of(MHD_Connection *connection)
{
    const MHD_ConnectionInfo *info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    return info ? socket_platform::ipv4_address_of(info->client_addr) : QString();
}

MHD_Result send_response(MHD_Connection *connection, const WebResponse &r)
{
    MHD_Response *response = MHD_create_response_from_buffer(
        size_t(r.body.size()), const_cast<char *>(r.body.constData()), MHD_RESPMEM_MUST_COPY);
    if (!response)
        return MHD_NO;
    if (!r.content_type.isEmpty())
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, r.content_type.constData());
    for (const auto &h : r.headers)
        MHD_add_response_header(response, h.first.constData(), h.second.constData());
    const MHD_Result queued = MHD_queue_response(connection, unsigned(r.status), response);
    MHD_destroy_response(response);
    return queued;
}

WebRequest *begin_request(MHD_Connection *connection, const char *url, const char *method)
{
    auto *request = new WebRequest;
    request->method = QByteArray(method);
    request->path = QByteArray(url);
    request->header_count =
        MHD_get_connection_values(connection, MHD_HEADER_KIND, &collect_header, request);
    request->peer_ip = peer_ip_of(connection);
    bool ok = false;
    const qint64 length = request->header("content-length").toLongLong(&ok);
    request->body_too_large = ok && length > R17WebGateway::MAX_BODY_BYTES;
    return request;
}

} // namespace

struct R17WebGateway::State
{
    State(R17HostServer &server, int port, const QString &bind)
        : host(server)
        , asked_port(port)
        , bind_host(bind)
        , router(server)
    {
    }

    static MHD_Result on_request(void *cls, MHD_Connection *connection, const char *url,
        const char *method, const char *, const char *upload, size_t *upload_size, void **con_cls);
    static void on_connection(void *cls, MHD_Connection *connection, void **socket_context,
        MHD_ConnectionNotificationCode);
    static void on_completed(
        void *cls, MHD_Connection *connection, void **con_cls, MHD_RequestTerminationCode);
    MHD_Result answer(MHD_Connection *connection, const WebRequest &request);
    MHD_Daemon *listen_on(int port);
    /// Cuts off requests past their deadline until the console stops.
    void watch_deadlines();

    R17HostServer &host;
    const int asked_port;
    const QString bind_host;
    MHD_Daemon *daemon = nullptr;
    int bound_port = 0;
    WebConsoleRouter router;
    WebConnectionBudget budget{MAX_CONNECTIONS, REQUEST_DEADLINE};
    std::mutex watch_mutex;
    std::condition_variable watch_wake;
    bool watching = false;
    std::thread watcher;
};

void R17WebGateway::State::on_connection(void *cls, MHD_Connection *connection,
    void **socket_context, MHD_ConnectionNotificationCode code)
{
    auto *state = static_cast<State *>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        const MHD_ConnectionInfo *info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        const quint64 key = state->budget.opened(
            info ? socket_platform::NativeSocket(info->connect_fd) : socket_platform::NO_SOCKET);
        *socket_context = reinterpret_cast<void *>(quintptr(key));
    } else {
        state->budget.closed(quint64(reinterpret_cast<quintptr>(*socket_context)));
    }
}

void R17WebGateway::State::on_completed(
    void *cls, MHD_Connection *connection, void **con_cls, MHD_RequestTerminationCode)
{
    delete static_cast<WebRequest *>(*con_cls);
    *con_cls = nullptr;
    static_cast<State *>(cls)->budget.answered(connection_key(connection));
}

MHD_Result R17WebGateway::State::answer(MHD_Connection *connection, const WebRequest &request)
{
    // From here the request is complete: it is cut off only at its deadline.
    budget.answering(connection_key(connection));
    return send_response(connection, router.handle(request));
}

void R17WebGateway::State::watch_deadlines()
{
    std::unique_lock<std::mutex> lock(watch_mutex);
    while (watching) {
        watch_wake.wait_for(lock, DEADLINE_TICK);
        budget.expire();
    }
}

MHD_Result R17WebGateway::State::on_request(void *cls, MHD_Connection *connection, const char *url,
    const char *method, const char *, const char *upload, size_t *upload_size, void **con_cls)
{
    auto *state = static_cast<State *>(cls);
    auto *request = static_cast<WebRequest *>(*con_cls);
    if (!request) {
        request = begin_request(connection, url, method);
        *con_cls = request;
        // A request that fails its checks is answered before any of its body is read.
        if (const std::optional<WebResponse> refused = state->router.refusal(*request))
            return state->answer(connection, *request);
        return MHD_YES;
    }
    if (*upload_size > 0) {
        if (request->body.size() + qint64(*upload_size) > MAX_BODY_BYTES)
            request->body_too_large = true;
        if (!request->body_too_large)
            request->body.append(upload, int(*upload_size));
        *upload_size = 0;
        return MHD_YES;
    }
    return state->answer(connection, *request);
}

MHD_Daemon *R17WebGateway::State::listen_on(int port)
{
    const socket_platform::Ipv4Address addr = socket_platform::loopback_address(port);
    // Every client is this machine, so a limit per address would only let one local process
    // take the browser's places; the budget shares them instead.
    return MHD_start_daemon(
        MHD_USE_AUTO | MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_THREAD_PER_CONNECTION, 0, nullptr,
        nullptr, &State::on_request, this, MHD_OPTION_SOCK_ADDR, addr.get(),
        MHD_OPTION_CONNECTION_LIMIT, unsigned(MAX_CONNECTIONS + CLOSING_CONNECTIONS),
        MHD_OPTION_CONNECTION_TIMEOUT, IDLE_TIMEOUT_SECS, MHD_OPTION_CONNECTION_MEMORY_LIMIT,
        CONNECTION_MEMORY_BYTES, MHD_OPTION_NOTIFY_COMPLETED, &State::on_completed, this,
        MHD_OPTION_NOTIFY_CONNECTION, &State::on_connection, this, MHD_OPTION_END);
}

R17WebGateway::R17WebGateway(R17HostServer &host_server, int port, const QString &bind_host)
    : m_state(std::make_unique<State>(host_server, port, bind_host))
{
}

R17WebGateway::~R17WebGateway()
{
    stop();
}

int R17WebGateway::start()
{
    State &s = *m_state;
    if (s.daemon)
        return s.bound_port;
    // The console holds a password login: it must never be reachable from another machine.
    if (s.bind_host != QLatin1String("127.0.0.1"))
        throw crypto_protocol::SecurityError(
            QStringLiteral("Web konsolu yalnızca 127.0.0.1 adresinde çalıştırılabilir."));
    const int asked = s.asked_port > 0 && s.asked_port <= 65535 ? s.asked_port : 0;
    s.daemon = s.listen_on(asked);
    if (!s.daemon && asked != 0)
        s.daemon = s.listen_on(0);
    if (!s.daemon)
        throw crypto_protocol::SecurityError(
            QStringLiteral("Web konsolu için 127.0.0.1 üzerinde bir port açılamadı."));
    const MHD_DaemonInfo *info = MHD_get_daemon_info(s.daemon, MHD_DAEMON_INFO_BIND_PORT);
    s.bound_port = info ? int(info->port) : asked;
    s.router.set_port(s.bound_port);
    s.router.screen_feed().start();
    s.watching = true;
    s.watcher = std::thread([&s] {
        s.watch_deadlines();
    });
    return s.bound_port;
}

void R17WebGateway::stop()
{
    State &s = *m_state;
    if (!s.daemon)
        return;
    {
        std::lock_guard<std::mutex> lock(s.watch_mutex);
        s.watching = false;
    }
    s.watch_wake.notify_all();
    s.watcher.join();
    // Waits for every connection thread, so no request outlives the console.
    MHD_stop_daemon(std::exchange(s.daemon, nullptr));
    s.router.screen_feed().stop();
    s.router.end_all_logins();
}

bool R17WebGateway::running() const
{
    return m_state->daemon != nullptr;
}

int R17WebGateway::port() const
{
    return m_state->daemon ? m_state->bound_port : m_state->asked_port;
}

} // namespace network_engine
