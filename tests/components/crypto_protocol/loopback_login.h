// Test helpers for the channel: a device identity in a temporary folder, and one login run
// with both ends real, the host end on its own thread.
#pragma once

#include <exception>
#include <functional>
#include <memory>

#include <QTemporaryDir>

#include "components/crypto_protocol.h"

/// A device identity that lives in its own temporary folder.
struct TestDevice
{
    explicit TestDevice(const QString &name, const QString &unattended_password = QString());
    QTemporaryDir dir;
    std::unique_ptr<crypto_protocol::DeviceIdentity> identity;
};

/// The host's decision once a password matched; the default admits with the requested mode.
using HostPolicy = std::function<crypto_protocol::ChannelPtr(
    crypto_protocol::HostLogin &, const crypto_protocol::LoginRequest &)>;

struct LoginOutcome
{
    crypto_protocol::ChannelPtr client;
    crypto_protocol::ChannelPtr host;
    crypto_protocol::LoginRequest request;
    bool host_handshake_done = false;
    QString host_seen_client_id;
    std::exception_ptr client_error;
    std::exception_ptr host_error;
};

/// Options for a client that trusts whatever host it meets.
crypto_protocol::ClientLoginOptions trusting_client(const TestDevice &client,
    const QString &password, const QString &mode = QStringLiteral("full"));

/// Called on the host's login after its handshake, before authenticate().
using HostPrepare = std::function<void(crypto_protocol::HostLogin &)>;

/// Runs the client on this thread and the host on another; both bounded in time.
LoginOutcome run_login(socket_platform::NativeSocket client_fd,
    socket_platform::NativeSocket host_fd, const crypto_protocol::ClientLoginOptions &options,
    const TestDevice &host, const QString &session_password, HostPolicy policy = {},
    HostPrepare prepare = {});

/// Two devices and a channel pair opened between them over a socket pair.
struct OpenPair
{
    OpenPair();
    TestDevice client;
    TestDevice host;
    LoginOutcome out;
};

/// A connected AF_UNIX stream pair.
std::pair<socket_platform::NativeSocket, socket_platform::NativeSocket> socket_pair();

/// The SecurityError held by an exception pointer; fails the test when it is something else.
crypto_protocol::SecurityError security_error_of(const std::exception_ptr &error);
