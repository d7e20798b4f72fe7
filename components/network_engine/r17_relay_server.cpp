#include <condition_variable>
#include <list>
#include <set>
#include <thread>

#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "components/network_engine.h"
#include "components/network_engine/line_socket.h"
#include "components/network_engine/relay_protocol.h"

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

} // namespace

struct R17RelayServer::State
{
    struct HostControl
    {
        int fd = -1;
        QString public_key;
        std::mutex write_mutex;
    };
    struct PendingJoin
    {
        QString device_id;
        std::mutex mutex;
        std::condition_variable ready;
        int host_fd = -1;
    };

    AuditLogger &audit;
    int configured_port;
    QString bind_host;
    std::atomic<int> bound_port{0};
    std::atomic<bool> stopping{false};
    int listen_fd = -1;
    int wake_pipe[2] = {-1, -1};
    std::thread accept_thread;

    std::mutex mutex; // guards everything below
    std::set<int> live_fds;
    struct Worker
    {
        std::thread thread;
        std::atomic<bool> done{false};
    };
    std::list<Worker> threads;
    QHash<QString, std::shared_ptr<HostControl>> hosts;
    QHash<QString, std::shared_ptr<PendingJoin>> pending;

    State(AuditLogger &log, int port, const QString &host)
        : audit(log)
        , configured_port(port)
        , bind_host(host)
    {
    }

    void accept_loop();
    void handle(int fd);
    void serve_host(int fd, const QJsonObject &request, const QString &nonce);
    void serve_operator(int fd, const QJsonObject &request);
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
        live_fds.erase(fd);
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
        std::lock_guard<std::mutex> lock(mutex);
        if (int(live_fds.size()) >= MAX_CONNECTIONS || stopping.load()) {
            ::close(fd);
            continue;
        }
        reap_finished();
        live_fds.insert(fd);
        threads.emplace_back();
        Worker *w = &threads.back();
        w->thread = std::thread([this, fd, w] {
            handle(fd);
            w->done = true;
        });
    }
}

void R17RelayServer::State::handle(int fd)
{
    const QString nonce = random_hex(16);
    if (!write_json_line(fd, op("hello", "nonce", nonce))) {
        release(fd);
        return;
    }
    const std::optional<QJsonObject> request = read_json_line(fd, rp::CONTROL_TIMEOUT_MS);
    const QString kind = request ? request->value(QStringLiteral("op")).toString() : QString();
    if (kind == QLatin1String("register"))
        serve_host(fd, *request, nonce);
    else if (kind == QLatin1String("join"))
        serve_operator(fd, *request);
    else if (kind == QLatin1String("accept") && take_operator(fd, *request, nonce))
        return; // the operator's thread owns this socket now
    else
        release(fd);
}

void R17RelayServer::State::serve_host(int fd, const QJsonObject &request, const QString &nonce)
{
    const QString id = request.value(QStringLiteral("device_id")).toString();
    const QString key = request.value(QStringLiteral("public_key")).toString();
    const qint64 time = qint64(request.value(QStringLiteral("time")).toDouble());
    const QByteArray signature =
        QByteArray::fromBase64(request.value(QStringLiteral("signature")).toString().toLatin1());
    QString refusal;
    if (id.isEmpty() || crypto_protocol::device_id_for_public_key(key) != id)
        refusal = QStringLiteral("Cihaz kimliği anahtarla uyuşmuyor.");
    else if (std::abs(QDateTime::currentSecsSinceEpoch() - time) > rp::MAX_CLOCK_SKEW_SECS)
        refusal = QStringLiteral("Saat farkı çok büyük.");
    else if (!crypto_protocol::verify_device_signature(
                 key, rp::register_message(id, time, nonce), signature))
        refusal = QStringLiteral("İmza doğrulanamadı.");
    if (!refusal.isEmpty()) {
        write_json_line(fd, op("rejected", "reason", refusal));
        audit.record(QStringLiteral("SECURITY"), QStringLiteral("Röle kaydı reddedildi"),
            QStringLiteral("Cihaz=%1 | %2").arg(clean_text(id, 20), refusal));
        release(fd);
        return;
    }
    auto control = std::make_shared<HostControl>();
    control->fd = fd;
    control->public_key = key;
    std::shared_ptr<HostControl> previous;
    {
        std::lock_guard<std::mutex> lock(mutex);
        previous = hosts.value(id);
        hosts.insert(id, control);
    }
    if (previous)
        ::shutdown(previous->fd, SHUT_RDWR); // the newer registration of the same key wins
    write_json_line(fd, op("registered"));
    // Keep-alive: the host pings; two silent periods end the registration.
    while (!stopping.load()) {
        const std::optional<QJsonObject> line = read_json_line(fd, 2 * rp::KEEPALIVE_MS + 5000);
        if (!line)
            break;
        if (line->value(QStringLiteral("op")).toString() == QLatin1String("ping")) {
            std::lock_guard<std::mutex> lock(control->write_mutex);
            write_json_line(fd, op("pong"));
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (hosts.value(id) == control)
            hosts.remove(id);
    }
    release(fd);
}

void R17RelayServer::State::serve_operator(int fd, const QJsonObject &request)
{
    const QString id =
        crypto_protocol::normalize_device_id(request.value(QStringLiteral("device_id")).toString());
    std::shared_ptr<HostControl> host;
    auto join = std::make_shared<PendingJoin>();
    join->device_id = id;
    const QString token = random_hex(16);
    {
        std::lock_guard<std::mutex> lock(mutex);
        host = hosts.value(id);
        if (host)
            pending.insert(token, join);
    }
    bool asked = false;
    if (host) {
        std::lock_guard<std::mutex> lock(host->write_mutex);
        asked = write_json_line(host->fd, op("incoming", "token", token));
    }
    int host_fd = -1;
    if (asked) {
        std::unique_lock<std::mutex> lock(join->mutex);
        join->ready.wait_for(lock, std::chrono::milliseconds(JOIN_TIMEOUT_MS), [&] {
            return join->host_fd >= 0 || stopping.load();
        });
        host_fd = join->host_fd;
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        pending.remove(token);
    }
    if (host_fd < 0) {
        write_json_line(fd,
            op("error", "reason",
                host ? QStringLiteral("Karşı cihaz bağlantıyı almadı.")
                     : QStringLiteral("Cihaz çevrimdışı ya da röleye kayıtlı değil.")));
        release(fd);
        return;
    }
    if (write_json_line(fd, op("joined")))
        forward(fd, host_fd);
    release(fd);
    release(host_fd);
}

bool R17RelayServer::State::take_operator(int fd, const QJsonObject &request, const QString &nonce)
{
    const QString id = request.value(QStringLiteral("device_id")).toString();
    const QString token = request.value(QStringLiteral("token")).toString();
    const QByteArray signature =
        QByteArray::fromBase64(request.value(QStringLiteral("signature")).toString().toLatin1());
    std::shared_ptr<PendingJoin> join;
    std::shared_ptr<HostControl> host;
    {
        std::lock_guard<std::mutex> lock(mutex);
        join = pending.value(token);
        host = hosts.value(id);
    }
    // Only the registered holder of the key may take a connection meant for its ID.
    if (!join || !host || join->device_id != id
        || !crypto_protocol::verify_device_signature(
            host->public_key, rp::accept_message(id, token, nonce), signature))
        return false;
    if (!write_json_line(fd, op("paired")))
        return false;
    std::lock_guard<std::mutex> lock(join->mutex);
    if (join->host_fd >= 0)
        return false;
    join->host_fd = fd;
    join->ready.notify_all();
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
        for (const int fd : s.live_fds)
            ::shutdown(fd, SHUT_RDWR);
        for (const auto &join : s.pending)
            join->ready.notify_all();
        threads.splice(threads.end(), s.threads);
    }
    for (State::Worker &w : threads)
        w.thread.join();
    ::close(s.listen_fd);
    ::close(s.wake_pipe[0]);
    ::close(s.wake_pipe[1]);
    s.listen_fd = s.wake_pipe[0] = s.wake_pipe[1] = -1;
    s.bound_port = 0;
    s.hosts.clear();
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
    return m_state->hosts.keys();
}

} // namespace network_engine
