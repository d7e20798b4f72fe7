// The life of one incoming connection: rate limit, handshake, password, approval, then the
// session itself.
#include <future>
#include <thread>

#include "components/network_engine.h"
#include "components/network_engine/host_server_state.h"
#include "components/network_engine/host_session.h"

namespace network_engine {

using namespace crypto_protocol;

namespace {

// Each step's bound; the whole login is bounded by LOGIN_DEADLINE on top.
constexpr std::chrono::milliseconds HANDSHAKE_TIMEOUT{10000};

// Asks the approval callback on a thread of its own and waits at most the approval time-out,
// watching for the server to stop. A callback that throws, never answers or answers late is a
// refusal; a late thread only ever touches its own shared promise.
bool ask_approval(const std::atomic<bool> &stopping, std::chrono::milliseconds timeout,
    const R17HostServer::ApprovalCallback &callback, const QString &client_id,
    const QString &client_name, const QString &peer_ip, const QString &mode)
{
    auto promise = std::make_shared<std::promise<bool>>();
    std::future<bool> answer = promise->get_future();
    std::thread([promise, callback, client_id, client_name, peer_ip, mode] {
        bool approved = false;
        try {
            approved = callback(client_id, client_name, peer_ip, mode).first;
        } catch (...) {
            approved = false;
        }
        promise->set_value(approved);
    }).detach();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (stopping.load())
            return false;
        if (answer.wait_for(std::chrono::milliseconds(100)) == std::future_status::ready)
            return answer.get();
    }
    return false;
}

QString secret_name(MatchedSecret m)
{
    return m == MatchedSecret::Unattended ? QStringLiteral("kalıcı parola")
                                          : QStringLiteral("geçici parola");
}

} // namespace

void R17HostServer::State::serve_connection(
    Connection *conn, socket_platform::NativeSocket fd, const QString &peer_ip)
{
    try {
        HostLogin login(fd, identity, policy(&State::session_password), HANDSHAKE_TIMEOUT);
        login.handshake();
        if (admitted_by_key_lock(login, peer_ip))
            check_password(conn, login, login.client_device_id(), peer_ip);
    } catch (const std::exception &e) {
        audit.record(QStringLiteral("INFO"), QStringLiteral("Gelen bağlantı kurulamadı"),
            {{QStringLiteral("IP"), peer_ip}, {QString(), QString::fromUtf8(e.what())}});
    }
    std::lock_guard<std::mutex> lock(connections_mutex);
    socket_platform::close_socket(conn->fd);
    conn->fd = socket_platform::NO_SOCKET;
    conn->done = true;
}

bool R17HostServer::State::admitted_by_key_lock(HostLogin &login, const QString &peer_ip)
{
    if (!identity.restrict_to_controller_key())
        return true;
    // Decided on the signed device key before any password is asked for, so a device other
    // than the controller learns nothing of the password, right or wrong.
    const QString controller = identity.controller_key_b64();
    if (!controller.isEmpty()
        && QByteArray::fromBase64(login.client_public_key_b64().toLatin1())
            == QByteArray::fromBase64(controller.toLatin1()))
        return true;
    login.refuse(ErrorReason::ControllerKeyRequired);
    audit.record(QStringLiteral("SECURITY"),
        QStringLiteral("Anahtar kilidi: yönetici olmayan cihaz reddedildi"),
        {{QStringLiteral("IP"), peer_ip}, {QStringLiteral("Cihaz"), login.client_device_id()}});
    return false;
}

void R17HostServer::State::hold_back(const Connection *conn, std::chrono::milliseconds delay) const
{
    const auto until = std::chrono::steady_clock::now() + delay;
    while (std::chrono::steady_clock::now() < until && !stopping.load()) {
        {
            std::lock_guard<std::mutex> lock(connections_mutex);
            if (conn->stage == Stage::Ending)
                return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void R17HostServer::State::check_password(
    Connection *conn, HostLogin &login, const QString &device, const QString &peer_ip)
{
    // Charged before the offer goes out: a guess counts whether its answer matches, does not,
    // is malformed or never comes.
    const LoginRateLimiter::Charge charge = limiter.charge(
        peer_ip, !policy(&State::session_password).isEmpty() || identity.unattended_enabled());
    if (!charge.granted) {
        login.refuse(ErrorReason::RateLimited);
        audit.record(QStringLiteral("SECURITY"), QStringLiteral("Giriş denemesi engellendi"),
            QStringLiteral("IP=%1 | Cihaz=%2 | Çok fazla hatalı parola").arg(peer_ip, device));
        return;
    }
    hold_back(conn, charge.delay);
    LoginRequest req;
    try {
        req = login.authenticate();
    } catch (...) {
        limiter.settle(charge, false);
        throw;
    }
    if (req.matched == MatchedSecret::None) {
        const bool locked = limiter.settle(charge, false);
        audit.record(QStringLiteral("SECURITY"), QStringLiteral("Hatalı parola ile giriş denemesi"),
            QStringLiteral("IP=%1 | Cihaz=%2%3%4")
                .arg(peer_ip, device,
                    charge.delay.count() > 0 ? QStringLiteral(" | Denetim geciktirildi")
                                             : QString(),
                    locked ? QStringLiteral(" | Adres geçici olarak engellendi") : QString()));
        return;
    }
    limiter.settle(charge, true);
    if (!promote_to_session(conn)) {
        login.refuse(ErrorReason::RefusedByHost);
        audit.record(QStringLiteral("SECURITY"), QStringLiteral("Gelen bağlantı onaylanmadı"),
            {{QStringLiteral("IP"), peer_ip}, {QStringLiteral("Cihaz"), device},
                {QString(), QStringLiteral("Oturum sınırı dolu")}});
        return;
    }
    admit_or_refuse(conn, login, req, device, peer_ip);
}

void R17HostServer::State::admit_or_refuse(Connection *conn, HostLogin &login,
    const LoginRequest &req, const QString &device, const QString &peer_ip)
{
    const QString mode =
        R17HostServer::clamp_mode(req.requested_mode, policy(&State::host_allowed_mode));
    const ApprovalCallback approval = policy(&State::on_approval_request);
    if (req.matched == MatchedSecret::Session && approval
        && !ask_approval(stopping, policy(&State::approval_timeout), approval, device,
            req.client_name, peer_ip, mode)) {
        login.refuse(ErrorReason::RefusedByHost);
        audit.record(QStringLiteral("SECURITY"), QStringLiteral("Gelen bağlantı onaylanmadı"),
            {{QStringLiteral("IP"), peer_ip}, {QStringLiteral("Cihaz"), device},
                {QStringLiteral("Ad"), req.client_name}});
        return;
    }
    if (stopping.load()) {
        login.refuse(ErrorReason::RefusedByHost);
        return;
    }
    const ChannelPtr channel = login.admit(mode);
    HostSessionContext ctx;
    ctx.identity = &identity;
    ctx.audit = &audit;
    ctx.files = &files;
    ctx.allow_remote_shell = [this] {
        return policy(&State::allow_remote_shell);
    };
    ctx.allow_remote_unattended_setup = [this] {
        return policy(&State::allow_remote_unattended_setup);
    };
    ctx.on_chat = [this](const QString &id, const QString &sender, const QString &text) {
        if (const ChatCallback cb = policy(&State::on_chat))
            cb(id, sender, text);
    };
    ctx.on_clipboard = [this](const QString &id, const QString &text) {
        if (const ClipboardCallback cb = policy(&State::on_clipboard))
            cb(id, text);
    };
    auto session = std::make_shared<HostSession>(channel, conn->client_id, mode, ctx);
    {
        std::lock_guard<std::mutex> lock(connections_mutex);
        conn->session = session;
        conn->info = {device, channel->peer_name(), mode};
    }
    audit.record(QStringLiteral("SECURITY"), QStringLiteral("Gelen oturum açıldı"),
        {{QStringLiteral("IP"), peer_ip}, {QStringLiteral("Cihaz"), device},
            {QStringLiteral("Ad"), req.client_name}, {QStringLiteral("Mod"), mode},
            {QString(), secret_name(req.matched)}});
    session->run();
    audit.record(QStringLiteral("INFO"), QStringLiteral("Gelen oturum kapandı"),
        QStringLiteral("IP=%1 | Cihaz=%2").arg(peer_ip, device));
}

} // namespace network_engine
