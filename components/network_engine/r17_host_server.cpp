#include <algorithm>

#include "components/network_engine.h"
#include "components/network_engine/host_server_state.h"
#include "components/network_engine/host_session.h"

namespace network_engine {

namespace sp = socket_platform;

namespace {

// Logins cut off but not yet ended still hold a thread; past this many entries in all a new
// connection is closed at once.
constexpr int MAX_TRACKED = MAX_SESSIONS + 2 * MAX_PENDING_LOGINS;

} // namespace

void R17HostServer::State::reap_finished()
{
    // Called with connections_mutex held; a thread marked done has nothing left to lock.
    for (auto it = connections.begin(); it != connections.end();) {
        if (it->done && it->thread.joinable()) {
            it->thread.join();
            it = connections.erase(it);
        } else {
            ++it;
        }
    }
}

void R17HostServer::State::Connection::cut_off()
{
    stage = Stage::Ending;
    sp::shutdown_both(fd); // the login fails at its next read or write
}

void R17HostServer::State::make_room_for_login(const QString &peer_ip)
{
    // Oldest first: connections are appended in the order they arrived.
    QVector<Connection *> logins;
    QVector<QString> addresses;
    for (Connection &c : connections) {
        if (c.stage == Stage::Login) {
            logins.append(&c);
            addresses.append(c.peer_ip);
        }
    }
    for (const int i : LoginAdmission::make_room(addresses, peer_ip))
        logins.at(i)->cut_off();
}

void R17HostServer::State::expire_logins()
{
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(connections_mutex);
    for (Connection &c : connections) {
        if (c.stage == Stage::Login && now - c.started >= LOGIN_DEADLINE)
            c.cut_off();
    }
}

bool R17HostServer::State::promote_to_session(Connection *conn)
{
    std::lock_guard<std::mutex> lock(connections_mutex);
    if (conn->stage != Stage::Login)
        return false; // cut off meanwhile
    const auto admitted = std::count_if(connections.begin(), connections.end(), [](auto &c) {
        return c.stage == Stage::Admitted && !c.done;
    });
    if (admitted >= MAX_SESSIONS)
        return false;
    conn->stage = Stage::Admitted;
    return true;
}

void R17HostServer::State::spawn_connection(
    sp::UniqueSocket socket, const QString &client_id, const QString &peer_ip)
{
    std::lock_guard<std::mutex> lock(connections_mutex);
    // Ended logins are cleared out first, on whichever thread brings the connection: relayed
    // ones arrive on the relay's thread, and a stream of them must not fill the table with
    // finished entries and turn a real login away before the accept loop next tidies up.
    reap_finished();
    if (int(connections.size()) >= MAX_TRACKED || stopping.load()
        || !admission.take_connection(peer_ip))
        return;
    make_room_for_login(peer_ip);
    connections.emplace_back();
    Connection *conn = &connections.back();
    // A second descriptor of the same socket lets stop() abort a login without racing the
    // login's own close of fd.
    conn->fd = sp::duplicate_socket(socket.get());
    conn->client_id = client_id;
    conn->peer_ip = peer_ip;
    conn->started = std::chrono::steady_clock::now();
    conn->thread = std::thread([this, conn, fd = socket.release(), peer_ip] {
        serve_connection(conn, fd, peer_ip);
    });
}

void R17HostServer::State::accept_loop()
{
    listener.serve(
        [this](ListeningSocket::Connection &&c) {
            expire_logins();
            spawn_connection(std::move(c.socket),
                c.address + QLatin1Char(':') + QString::number(c.port), c.address);
        },
        [this] {
            expire_logins();
            std::lock_guard<std::mutex> lock(connections_mutex);
            reap_finished();
        });
}

R17HostServer::R17HostServer(
    crypto_protocol::DeviceIdentity &identity, const QString &session_password, AuditLogger &audit)
    : m_state(std::make_shared<State>(identity, audit, session_password))
{
}

R17HostServer::~R17HostServer()
{
    stop();
}

int R17HostServer::start()
{
    State &s = *m_state;
    if (running())
        return s.bound_port;
    const QString host = s.policy(&State::bind_host);
    const ListeningSocket::Opened opened = s.listener.open(host, s.identity.listen_port());
    if (opened == ListeningSocket::Opened::AddressUnavailable)
        throw crypto_protocol::SecurityError(
            QStringLiteral("Gelen bağlantı sunucusu başlatılamadı: %1 adresinde dinlenemiyor.")
                .arg(host));
    if (opened != ListeningSocket::Opened::Listening)
        throw crypto_protocol::SecurityError(
            QStringLiteral("Gelen bağlantı sunucusu başlatılamadı."));
    s.bound_port = s.listener.port();
    s.stopping = false;
    s.accept_thread = std::thread([state = m_state] {
        state->accept_loop();
    });
    s.relay_thread = std::thread([state = m_state] {
        state->relay_loop();
    });
    s.audit.record(QStringLiteral("INFO"), QStringLiteral("Gelen bağlantı sunucusu başladı"),
        QStringLiteral("Port=%1").arg(s.bound_port.load()));
    return s.bound_port;
}

void R17HostServer::stop()
{
    State &s = *m_state;
    if (!s.accept_thread.joinable())
        return;
    s.stopping = true;
    s.listener.stop();
    s.accept_thread.join();
    s.relay_wake.notify_all();
    sp::shutdown_both(s.relay_fd.load());
    s.relay_thread.join();
    {
        std::lock_guard<std::mutex> lock(s.connections_mutex);
        for (State::Connection &c : s.connections) {
            if (c.session)
                c.session->stop(QStringLiteral("Karşı bilgisayar bağlantıları kapattı."));
            sp::shutdown_both(c.fd); // a login in progress fails at its next read
        }
    }
    // Every thread ends promptly now: sockets are shut and approval waits watch `stopping`.
    for (;;) {
        std::thread t;
        {
            std::lock_guard<std::mutex> lock(s.connections_mutex);
            if (s.connections.empty())
                break;
            t = std::move(s.connections.front().thread);
        }
        // The node stays in the list until its thread has ended: the thread still writes to it.
        if (t.joinable())
            t.join();
        std::lock_guard<std::mutex> lock(s.connections_mutex);
        s.connections.pop_front();
    }
    s.listener.close();
    s.bound_port = 0;
}

bool R17HostServer::running() const
{
    return m_state->accept_thread.joinable() && !m_state->stopping.load();
}

int R17HostServer::bound_port() const
{
    return m_state->bound_port;
}

void R17HostServer::set_bind_host(const QString &host)
{
    std::lock_guard<std::mutex> lock(m_state->policy_mutex);
    m_state->bind_host = host;
}

QString R17HostServer::session_password() const
{
    return m_state->policy(&State::session_password);
}

void R17HostServer::set_session_password(const QString &password)
{
    std::lock_guard<std::mutex> lock(m_state->policy_mutex);
    m_state->session_password = password;
}

QString R17HostServer::host_allowed_mode() const
{
    return m_state->policy(&State::host_allowed_mode);
}

void R17HostServer::set_host_allowed_mode(const QString &mode)
{
    const QStringList known = {
        QStringLiteral("full"), QStringLiteral("view"), QStringLiteral("file_only")};
    std::lock_guard<std::mutex> lock(m_state->policy_mutex);
    // Anything unknown is read as the most restrictive choice rather than as full control.
    m_state->host_allowed_mode = known.contains(mode) ? mode : QStringLiteral("view");
}

bool R17HostServer::allow_remote_shell() const
{
    return m_state->policy(&State::allow_remote_shell);
}

void R17HostServer::set_allow_remote_shell(bool allow)
{
    std::lock_guard<std::mutex> lock(m_state->policy_mutex);
    m_state->allow_remote_shell = allow;
}

bool R17HostServer::allow_remote_unattended_setup() const
{
    return m_state->policy(&State::allow_remote_unattended_setup);
}

void R17HostServer::set_allow_remote_unattended_setup(bool allow)
{
    std::lock_guard<std::mutex> lock(m_state->policy_mutex);
    m_state->allow_remote_unattended_setup = allow;
}

void R17HostServer::set_on_approval_request(ApprovalCallback callback)
{
    std::lock_guard<std::mutex> lock(m_state->policy_mutex);
    m_state->on_approval_request = std::move(callback);
}

void R17HostServer::set_approval_timeout(std::chrono::milliseconds timeout)
{
    std::lock_guard<std::mutex> lock(m_state->policy_mutex);
    m_state->approval_timeout = timeout;
}

void R17HostServer::set_on_relay_status(RelayStatusCallback callback)
{
    std::lock_guard<std::mutex> lock(m_state->policy_mutex);
    m_state->on_relay_status = std::move(callback);
}

void R17HostServer::set_on_chat(ChatCallback callback)
{
    std::lock_guard<std::mutex> lock(m_state->policy_mutex);
    m_state->on_chat = std::move(callback);
}

void R17HostServer::set_on_clipboard(ClipboardCallback callback)
{
    std::lock_guard<std::mutex> lock(m_state->policy_mutex);
    m_state->on_clipboard = std::move(callback);
}

QString R17HostServer::relay_status() const
{
    return m_state->policy(&State::relay_status);
}

QString R17HostServer::relay_status_detail() const
{
    return m_state->policy(&State::relay_status_detail);
}

QMap<QString, R17HostServer::SessionInfo> R17HostServer::active_sessions() const
{
    QMap<QString, SessionInfo> out;
    std::lock_guard<std::mutex> lock(m_state->connections_mutex);
    for (const State::Connection &c : m_state->connections) {
        if (c.session && !c.done)
            out.insert(c.client_id, c.info);
    }
    return out;
}

bool R17HostServer::disconnect_peer(const QString &client_id)
{
    std::lock_guard<std::mutex> lock(m_state->connections_mutex);
    for (State::Connection &c : m_state->connections) {
        if (c.client_id == client_id && c.session && !c.done) {
            c.session->stop(QStringLiteral("Bağlantı karşı bilgisayardan kesildi."));
            return true;
        }
    }
    return false;
}

bool R17HostServer::send_chat(const QString &client_id, const QString &text)
{
    std::shared_ptr<HostSession> session;
    {
        std::lock_guard<std::mutex> lock(m_state->connections_mutex);
        for (const State::Connection &c : m_state->connections) {
            if (c.client_id == client_id && !c.done)
                session = c.session;
        }
    }
    if (!session)
        return false;
    QJsonObject chat;
    chat.insert(QStringLiteral("sender"), m_state->identity.device_name());
    chat.insert(QStringLiteral("text"), text);
    chat.insert(QStringLiteral("time"), QTime::currentTime().toString(QStringLiteral("HH:mm:ss")));
    return session->post(crypto_protocol::MSG_CHAT, chat);
}

void R17HostServer::send_clipboard(const QString &text)
{
    QVector<std::shared_ptr<HostSession>> targets;
    {
        std::lock_guard<std::mutex> lock(m_state->connections_mutex);
        for (const State::Connection &c : m_state->connections) {
            if (c.session && !c.done && c.session->mode() == QLatin1String("full"))
                targets.append(c.session);
        }
    }
    QJsonObject clip;
    clip.insert(QStringLiteral("text"), text.left(HostSession::MAX_CLIPBOARD_CHARS * 2));
    // Posted, not sent: an operator that stopped reading holds up neither the caller (the
    // host's GUI thread) nor the other operators.
    for (const auto &s : targets)
        s->post(crypto_protocol::MSG_CLIPBOARD, clip);
}

const FileRootPolicy &R17HostServer::file_policy() const
{
    return m_state->files;
}

QString R17HostServer::clamp_mode(const QString &requested, const QString &allowed)
{
    const QString want = requested.isEmpty() ? QStringLiteral("full") : requested;
    if (allowed == QLatin1String("full"))
        return want == QLatin1String("view") || want == QLatin1String("file_only")
            ? want
            : QStringLiteral("full");
    // view and file_only each take something away from full; the operator gets what the policy
    // leaves, never more.
    return allowed == QLatin1String("file_only") ? QStringLiteral("file_only")
                                                 : QStringLiteral("view");
}

} // namespace network_engine
