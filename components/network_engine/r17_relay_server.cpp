#include <limits>
#include <list>
#include <thread>

#include <QDateTime>
#include <QRandomGenerator>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "components/network_engine.h"
#include "components/network_engine/line_socket.h"
#include "components/network_engine/relay_protocol.h"
#include "components/network_engine/relay_registry.h"

namespace network_engine {

namespace rp = relay_protocol;

namespace {

QString random_hex(int bytes)
{
    QByteArray raw(bytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), bytes / 4);
    return QString::fromLatin1(raw.toHex());
}

QJsonObject op(const char *name)
{
    QJsonObject o;
    o.insert(QStringLiteral("op"), QString::fromLatin1(name));
    return o;
}

QJsonObject op(const char *name, const char *key, const QString &value)
{
    QJsonObject o = op(name);
    o.insert(QString::fromLatin1(key), value);
    return o;
}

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

struct R17RelayServer::State
{
    AuditLogger &audit;
    int configured_port;
    QString bind_host;
    std::atomic<int> bound_port{0};
    std::atomic<bool> stopping{false};
    int listen_fd = -1;
    int wake_pipe[2] = {-1, -1};
    std::thread accept_thread;

    std::mutex mutex; // guards everything below
    struct Worker
    {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    std::list<Worker> threads;
    RelayRegistry registry;

    State(AuditLogger &log, int port, const QString &host)
        : audit(log)
        , configured_port(port)
        , bind_host(host)
    {
    }

    void accept_loop();
    void handle(int fd, const QString &source);
    void serve_host(
        int fd, const QString &source, const QJsonObject &request, const QString &nonce);
    void keep_registration(const std::shared_ptr<RelayHost> &control);
    void end_registration(const QString &id, const std::shared_ptr<RelayHost> &control);
    void serve_operator(int fd, const QString &source, const QJsonObject &request);
    int await_host(RelayJoin &join);
    bool take_operator(int fd, const QJsonObject &request, const QString &nonce);
    void forward(int a, int b);
    void release(int fd);
    void reap_finished();
};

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

void R17RelayServer::State::release(int fd)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        registry.release(fd);
    }
    ::close(fd);
}

void R17RelayServer::State::accept_loop()
{
    while (!stopping.load()) {
        pollfd fds[2] = {{listen_fd, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
        if (::poll(fds, 2, 1000) <= 0)
            continue;
        if (fds[1].revents & POLLIN)
            break;
        const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        const QString source = peer_address_of(fd);
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping.load() || !registry.admit(fd, source)) {
            ::close(fd);
            continue;
        }
        reap_finished();
        threads.emplace_back();
        Worker *w = &threads.back();
        w->thread = std::thread([this, fd, source, w] {
            handle(fd, source);
            w->done = true;
        });
    }
}

void R17RelayServer::State::handle(int fd, const QString &source)
{
    const QString nonce = random_hex(16);
    if (!write_json_line(fd, op("hello", "nonce", nonce))) {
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

void R17RelayServer::State::serve_host(
    int fd, const QString &source, const QJsonObject &request, const QString &nonce)
{
    const QString id = request.value(QStringLiteral("device_id")).toString();
    auto control = std::make_shared<RelayHost>();
    control->fd = fd;
    control->public_key =
        QByteArray::fromBase64(request.value(QStringLiteral("public_key")).toString().toLatin1());
    control->source = source;
    QString refusal = registration_refusal(request, nonce);
    RelayRegistry::ClaimResult claimed;
    if (refusal.isEmpty()) {
        std::lock_guard<std::mutex> lock(mutex);
        claimed = registry.claim(id, control);
    }
    if (claimed.claim == RelayRegistry::Claim::OtherKey)
        refusal = QStringLiteral("Bu cihaz kimliği başka bir anahtarla kayıtlı.");
    else if (claimed.claim == RelayRegistry::Claim::AddressFull)
        refusal = QStringLiteral("Bu adresten kayıtlı cihaz sayısı sınıra ulaştı.");
    if (!refusal.isEmpty()) {
        write_json_line(fd, op("rejected", "reason", refusal));
        audit.record(QStringLiteral("SECURITY"), QStringLiteral("Röle kaydı reddedildi"),
            QStringLiteral("Cihaz=%1 | %2").arg(clean_text(id, 20), refusal));
        release(fd);
        return;
    }
    if (claimed.replaced) {
        // The same key registering again (a host that reconnected): its older line goes.
        std::lock_guard<std::mutex> lock(claimed.replaced->write_mutex);
        if (claimed.replaced->fd >= 0)
            ::shutdown(claimed.replaced->fd, SHUT_RDWR);
    }
    write_json_line(fd, op("registered"));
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
            write_json_line(control->fd, op("pong"));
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
    int fd = -1;
    {
        // Others write to or shut down fd only under write_mutex and while it is not -1, so
        // none of them can reach a later socket that reuses the number.
        std::lock_guard<std::mutex> lock(control->write_mutex);
        std::swap(fd, control->fd);
    }
    release(fd);
}

void R17RelayServer::State::serve_operator(
    int fd, const QString &source, const QJsonObject &request)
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
        asked = host->fd >= 0 && write_json_line(host->fd, op("incoming", "token", token));
    }
    const int host_fd = asked ? await_host(*join) : -1;
    {
        std::lock_guard<std::mutex> lock(mutex);
        registry.remove_join(token);
    }
    if (host_fd < 0) {
        write_json_line(fd, op("error", "reason", join_failure(host != nullptr, *join)));
        release(fd);
        return;
    }
    if (write_json_line(fd, op("joined")))
        forward(fd, host_fd);
    release(fd);
    release(host_fd);
}

int R17RelayServer::State::await_host(RelayJoin &join)
{
    std::unique_lock<std::mutex> lock(join.mutex);
    join.ready.wait_for(lock, std::chrono::milliseconds(JOIN_TIMEOUT_MS), [&] {
        return join.host_fd >= 0 || join.evicted || stopping.load();
    });
    return join.host_fd;
}

bool R17RelayServer::State::take_operator(int fd, const QJsonObject &request, const QString &nonce)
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
    if (!write_json_line(fd, op("paired", "peer", join->source)))
        return false;
    {
        std::lock_guard<std::mutex> lock(join->mutex);
        if (join->host_fd >= 0 || join->evicted)
            return false;
        join->host_fd = fd;
        join->ready.notify_all();
    }
    // The pair is the operator's doing: both of its sockets count against the operator's
    // address, not against the host's.
    std::lock_guard<std::mutex> lock(mutex);
    registry.recharge(fd, join->source);
    return true;
}

void R17RelayServer::State::forward(int a, int b)
{
    // Bytes only: the session inside is sealed end to end and the relay holds no key for it.
    char buffer[64 * 1024];
    for (;;) {
        pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
        const int ready = ::poll(fds, 2, IDLE_TIMEOUT_MS);
        if (ready <= 0 || stopping.load())
            return;
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            const int to = i == 0 ? b : a;
            for (ssize_t sent = 0; sent < n;) {
                const ssize_t m = ::send(to, buffer + sent, size_t(n - sent), MSG_NOSIGNAL);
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
    const int fd = listen_tcp(s.bind_host, s.configured_port);
    if (fd < 0 || ::pipe2(s.wake_pipe, O_CLOEXEC) != 0) {
        if (fd >= 0)
            ::close(fd);
        throw crypto_protocol::SecurityError(
            QStringLiteral("Röle sunucusu başlatılamadı: %1 adresinde dinlenemiyor.")
                .arg(s.bind_host));
    }
    s.listen_fd = fd;
    s.bound_port = local_port(fd);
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
    const char b = 1;
    [[maybe_unused]] const ssize_t n = ::write(s.wake_pipe[1], &b, 1);
    s.accept_thread.join();
    std::list<State::Worker> threads;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        for (const int fd : s.registry.sockets())
            ::shutdown(fd, SHUT_RDWR);
        for (const std::shared_ptr<RelayJoin> &join : s.registry.joins()) {
            std::lock_guard<std::mutex> join_lock(join->mutex);
            join->ready.notify_all();
        }
        threads.splice(threads.end(), s.threads);
    }
    for (State::Worker &w : threads)
        w.thread.join();
    ::close(s.listen_fd);
    ::close(s.wake_pipe[0]);
    ::close(s.wake_pipe[1]);
    s.listen_fd = s.wake_pipe[0] = s.wake_pipe[1] = -1;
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
