// crypto_protocol - device identity, the encrypted session channel, the encrypted contact vault,
// device-ID helpers, the password generator and the session-message type values.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

namespace crypto_protocol {

/// Session-message types. Distinct values; peers compare them only for equality.
inline constexpr int MSG_VIDEO_FRAME = 1;
inline constexpr int MSG_VIDEO_CONFIG = 2;
inline constexpr int MSG_SYS_INFO = 3;
inline constexpr int MSG_CHAT = 4;
inline constexpr int MSG_FILE_REQ = 5;
inline constexpr int MSG_FILE_RESP = 6;
inline constexpr int MSG_CMD_REQ = 7;
inline constexpr int MSG_CMD_RESP = 8;
inline constexpr int MSG_SET_UNATTENDED = 9;
inline constexpr int MSG_SET_UNATTENDED_RESP = 10;
inline constexpr int MSG_CLIPBOARD = 11;
inline constexpr int MSG_PING = 12;
inline constexpr int MSG_PONG = 13;
inline constexpr int MSG_DISCONNECT = 14;
inline constexpr int MSG_INPUT_MOUSE = 15;
inline constexpr int MSG_INPUT_KEY = 16;

/// Seconds an incoming connection waits for the local user's approval.
inline constexpr int APPROVAL_TIMEOUT_SECS = 30;
/// Shortest accepted unattended-access password, in code points.
inline constexpr int MIN_UNATTENDED_PASSWORD_LEN = 8;

/// A failure of the channel, the handshake or the stores. what() is UTF-8 Turkish text for the
/// user.
class SecurityError : public std::runtime_error
{
public:
    explicit SecurityError(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

/// One session message: its type and its payload bytes.
struct Packet
{
    int type = 0;
    QByteArray payload;
};

/// One session's channel. Shared by the receive worker, the GUI thread and a transfer thread,
/// always through std::shared_ptr; the implementation does its own locking.
class EncryptedSocketChannel
{
public:
    virtual ~EncryptedSocketChannel() = default;

    /// Blocks for the next whole message. Throws SecurityError when the connection breaks,
    /// a frame fails authentication, or close() ran (also when close() runs while blocked).
    virtual Packet recv_packet() = 0;
    /// Sends one whole message or throws SecurityError. Safe from several threads at once.
    virtual void send_json(int type, const QJsonObject &record) = 0;
    virtual void send_packet(int type, const QByteArray &payload) = 0;
    /// Closes the channel; repeatable, from any thread, never throws.
    virtual void close() noexcept = 0;
    /// Sends the notice if it can, then closes.
    virtual void close(int notify_type, const QJsonObject &notify) noexcept = 0;
    virtual bool closed() const = 0;

    virtual QString peer_name() const = 0;
    virtual void set_peer_name(const QString &name) = 0;
    virtual QString peer_device_id() const = 0;
    virtual QString peer_fingerprint() const = 0;
    /// "full", "view" or "file_only".
    virtual QString session_mode() const = 0;
};
using ChannelPtr = std::shared_ptr<EncryptedSocketChannel>;

/// Display form of a device ID ("129 453 341"); any other text comes back unchanged. Never throws.
QString format_device_id(const QString &id);
/// Canonical form of a typed target: nine digits for a device ID, the text otherwise. Never throws.
QString normalize_device_id(const QString &text);
/// A random password from the system's CSPRNG; length 0 picks the default for session passwords.
QString generate_random_session_password(int length = 0);

} // namespace crypto_protocol
