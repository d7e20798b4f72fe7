#include "loopback_login.h"

#include <chrono>
#include <future>

#include <gtest/gtest.h>

using namespace crypto_protocol;

TestDevice::TestDevice(const QString &name, const QString &unattended_password)
    : identity(std::make_unique<DeviceIdentity>(dir.path()))
{
    identity->set_device_name(name);
    if (!unattended_password.isEmpty())
        identity->set_unattended_password(unattended_password);
}

ClientLoginOptions trusting_client(
    const TestDevice &client, const QString &password, const QString &mode)
{
    ClientLoginOptions o;
    o.identity = client.identity.get();
    o.password = password;
    o.requested_mode = mode;
    o.trust_callback = [](const QString &, const QString &) {
        return true;
    };
    o.handshake_timeout = std::chrono::seconds(10);
    return o;
}

LoginOutcome run_login(socket_platform::NativeSocket client_fd,
    socket_platform::NativeSocket host_fd, const ClientLoginOptions &options,
    const TestDevice &host, const QString &session_password, HostPolicy policy, HostPrepare prepare)
{
    LoginOutcome out;
    auto host_side = std::async(std::launch::async, [&] {
        try {
            HostLogin login(host_fd, *host.identity, session_password, std::chrono::seconds(10));
            login.handshake();
            out.host_handshake_done = true;
            out.host_seen_client_id = login.client_device_id();
            if (prepare)
                prepare(login);
            out.request = login.authenticate();
            if (out.request.matched != MatchedSecret::None)
                out.host =
                    policy ? policy(login, out.request) : login.admit(out.request.requested_mode);
        } catch (...) {
            out.host_error = std::current_exception();
        }
    });
    try {
        out.client = open_client_channel(client_fd, options);
    } catch (...) {
        out.client_error = std::current_exception();
    }
    if (host_side.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
        ADD_FAILURE() << "host side of the login did not finish";
    host_side.wait();
    return out;
}

OpenPair::OpenPair()
    : client(QStringLiteral("A"))
    , host(QStringLiteral("B"))
{
    auto [cfd, hfd] = socket_pair();
    out = run_login(cfd, hfd, trusting_client(client, QStringLiteral("pw-12345")), host,
        QStringLiteral("pw-12345"));
}

std::pair<socket_platform::NativeSocket, socket_platform::NativeSocket> socket_pair()
{
    std::optional<socket_platform::SocketPair> pair = socket_platform::connected_pair();
    if (!pair) {
        ADD_FAILURE() << "socketpair failed";
        return {socket_platform::NO_SOCKET, socket_platform::NO_SOCKET};
    }
    return {pair->first.release(), pair->second.release()};
}

SecurityError security_error_of(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const SecurityError &e) {
        return e;
    } catch (const std::exception &e) {
        ADD_FAILURE() << "not a SecurityError: " << e.what();
        return SecurityError(QStringLiteral("?"));
    }
    ADD_FAILURE() << "no error was raised";
    return SecurityError(QStringLiteral("-"));
}
