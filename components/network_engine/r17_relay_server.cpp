#include <list>
#include <thread>

#include <QRandomGenerator>

#include "components/network_engine.h"
#include "components/network_engine/line_socket.h"
#include "components/network_engine/relay_protocol.h"
#include "components/network_engine/relay_server_state.h"

namespace network_engine {

namespace rp = relay_protocol;
namespace sp = socket_platform;

namespace {

QString random_hex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), bytes / 4);
    return QString::fromLatin1(raw.toHex());
}

// What an operator whose join came to nothing is told.
QString join_failure(bool host_registered, RelayJoin &join)
{
    if (!host_registered)
        return QStringLiteral("Cihaz çevrimdışı ya da röleye kayıtlı değil.");
    std::lock_guard<std::mutex> lock(join.mutex);
    return join.evicted
        ? QStringLiteral("Aynı adresten daha yeni bağlantı istekleri geldiği için bu istek "
                         "kapatıldı.")
        : QStringLiteral("Karşı cihaz bağlantıyı almadı.");
}

} // namespace

void R17RelayServer::State::reap_finished()
{
    // Called with mutex held.
    for (auto it = threads.begin(); it != threads.end();) {
        if (it->done.load()) {
            it->thread.join();
            it = threads.erase(it);
        } else {
            ++it;
        }
    }
}

void R17RelayServer::State::release(NativeSocket fd)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        registry.release(fd);
    }
    sp::close_socket(fd);
}

void R17RelayServer::State::accept_loop()
{
    listener.serve(
        [this](ListeningSocket::Connection &&c) {
            const QString source = c.address;
            std::lock_guard<std::mutex> lock(mutex);
            if (stopping.load() || !registry.admit(c.socket.get(), source))
                return;
            reap_finished();
            threads.emplace_back();
            Worker *w = &threads.back();
            w->thread = std::thread([this, fd = c.socket.release(), source, w] {
                handle(fd, source);
                w->done = true;
            });
        },
        [] {});
}

void R17RelayServer::State::handle(NativeSocket fd, const QString &source)
{
    const QString nonce = random_hex(16);
    if (!write_json_line(fd, rp::control_line("hello", "nonce", nonce))) {
        release(fd);
        return;
    }
    const std::optional<QJsonObject> request = read_json_line(fd, rp::CONTROL_TIMEOUT_MS);
    const QString kind = request ? request->value(QStringLiteral("op")).toString() : QString();
    if (kind == QLatin1String("register"))
        serve_host(fd, source, *request, nonce);
    else if (kind == QLatin1String("join"))
        serve_operator(fd, source, *request);
    else if (kind == QLatin1String("accept") && take_operator(fd, *request, nonce))
        return; // the operator's thread owns this socket now
    else
        release(fd);
}

void R17RelayServer::State::serve_operator(
    NativeSocket fd, const QString &source, const QJsonObject &request)
{
    auto join = std::make_shared<RelayJoin>();
    join->device_id =
        crypto_protocol::normalize_device_id(request.value(QStringLiteral("device_id")).toString());
    join->source = source;
    const QString token = random_hex(16);
    std::shared_ptr<RelayHost> host;
    std::shared_ptr<RelayJoin> evicted;
    {
        std::lock_guard<std::mutex> lock(mutex);
        host = registry.host(join->device_id);
        if (host)
            evicted = registry.add_join(token, join);
    }
    if (evicted) {
        std::lock_guard<std::mutex> lock(evicted->mutex);
        evicted->evicted = true;
        evicted->ready.notify_all();
    }
    bool asked = false;
    if (host) {
        std::lock_guard<std::mutex> lock(host->write_mutex);
        asked = host->fd != sp::NO_SOCKET
            && write_json_line(host->fd, rp::control_line("incoming", "token", token));
    }
    const NativeSocket host_fd = asked ? await_host(*join) : sp::NO_SOCKET;
    {
        std::lock_guard<std::mutex> lock(mutex);
        registry.remove_join(token);
    }
    if (host_fd == sp::NO_SOCKET) {
        write_json_line(
            fd, rp::control_line("error", "reason", join_failure(host != nullptr, *join)));
        release(fd);
        return;
    }
    if (write_json_line(fd, rp::control_line("joined")))
        forward(fd, host_fd);
    release(fd);
    release(host_fd);
}

NativeSocket R17RelayServer::State::await_host(RelayJoin &join)
{
    std::unique_lock<std::mutex> lock(join.mutex);
    join.ready.wait_for(lock, std::chrono::milliseconds(JOIN_TIMEOUT_MS), [&] {
        return join.host_fd != sp::NO_SOCKET || join.evicted || stopping.load();
    });
    return join.host_fd;
}

bool R17RelayServer::State::take_operator(
    NativeSocket fd, const QJsonObject &request, const QString &nonce)
{
    const QString id = request.value(QStringLiteral("device_id")).toString();
    const QString token = request.value(QStringLiteral("token")).toString();
    const QByteArray signature =
        QByteArray::fromBase64(request.value(QStringLiteral("signature")).toString().toLatin1());
    std::shared_ptr<RelayJoin> join;
    std::shared_ptr<RelayHost> host;
    {
        std::lock_guard<std::mutex> lock(mutex);
        join = registry.join(token);
        host = registry.host(id);
    }
    // Only the registered holder of the key may take a connection meant for its ID.
    if (!join || !host || join->device_id != id
        || !crypto_protocol::verify_device_signature(
            QString::fromLatin1(host->public_key.toBase64()), rp::accept_message(id, token, nonce),
            signature))
        return false;
    // The host learns who is calling, so that its login limits count each operator apart.
    if (!write_json_line(fd, rp::control_line("paired", "peer", join->source)))
        return false;
    {
        // The pair is the operator's doing: both of its sockets count against the operator's
        // address, not the host's. Done before the hand-over, while this thread still owns fd.
        std::lock_guard<std::mutex> lock(mutex);
        registry.recharge(fd, join->source);
    }
    std::lock_guard<std::mutex> lock(join->mutex);
    if (join->host_fd != sp::NO_SOCKET || join->evicted)
        return false;
    join->host_fd = fd;
    join->ready.notify_all();
    return true;
}

void R17RelayServer::State::forward(NativeSocket a, NativeSocket b)
{
    // Bytes only: the session inside is sealed end to end and the relay holds no key for it.
    char buffer[64 * 1024];
    for (;;) {
        sp::PollEntry fds[2] = {{a, sp::READABLE, 0}, {b, sp::READABLE, 0}};
        const int ready = sp::poll_sockets(fds, 2, IDLE_TIMEOUT_MS);
        if (ready <= 0 || stopping.load())
            return;
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & (sp::READABLE | sp::HUNG_UP | sp::FAILED)))
                continue;
            const std::ptrdiff_t n = sp::receive(fds[i].socket, buffer, sizeof buffer);
            if (n <= 0)
                return;
            const NativeSocket to = i == 0 ? b : a;
            for (std::ptrdiff_t sent = 0; sent < n;) {
                const std::ptrdiff_t m = sp::send(to, buffer + sent, size_t(n - sent));
                if (m <= 0)
                    return;
                sent += m;
            }
        }
    }
}

R17RelayServer::R17RelayServer(int port, const QString &bind_host, AuditLogger &audit)
    : m_state(std::make_shared<State>(audit, port, bind_host))
{
}

R17RelayServer::~R17RelayServer()
{
    stop();
}

int R17RelayServer::start()
{
    State &s = *m_state;
    if (running())
        return s.bound_port;
    if (s.listener.open(s.bind_host, s.configured_port) != ListeningSocket::Opened::Listening)
        throw crypto_protocol::SecurityError(
            QStringLiteral("Röle sunucusu başlatılamadı: %1 adresinde dinlenemiyor.")
                .arg(s.bind_host));
    s.bound_port = s.listener.port();
    s.stopping = false;
    s.accept_thread = std::thread([state = m_state] {
        state->accept_loop();
    });
    return s.bound_port;
}

void R17RelayServer::stop()
{
    State &s = *m_state;
    if (!s.accept_thread.joinable())
        return;
    s.stopping = true;
    s.listener.stop();
    s.accept_thread.join();
    std::list<State::Worker> threads;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        for (const NativeSocket fd : s.registry.sockets())
            sp::shutdown_both(fd);
        for (const std::shared_ptr<RelayJoin> &join : s.registry.joins()) {
            std::lock_guard<std::mutex> join_lock(join->mutex);
            join->ready.notify_all();
        }
        threads.splice(threads.end(), s.threads);
    }
    for (State::Worker &w : threads)
        w.thread.join();
    s.listener.close();
    s.bound_port = 0;
    s.registry.clear_hosts();
}

bool R17RelayServer::running() const
{
    return m_state->accept_thread.joinable() && !m_state->stopping.load();
}

int R17RelayServer::port() const
{
    return running() ? m_state->bound_port.load() : m_state->configured_port;
}

QStringList R17RelayServer::registered_devices() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->registry.device_ids();
}

} // namespace network_engine
