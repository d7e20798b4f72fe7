// crypto_protocol - device identity, the encrypted session channel, the encrypted contact vault,
// device-ID helpers, the password generator and the session-message type values.
#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

#include "components/socket_platform.h"

class QFile;
class QIODevice;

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
/// Binary: one chunk of file bytes (a small header, then the raw bytes), in both directions.
inline constexpr int MSG_FILE_DATA = 17;
/// Highest type value an application message may carry; the values above are the channel's own.
inline constexpr int MAX_SESSION_MSG_TYPE = 0xFEFF;

/// Seconds an incoming connection waits for the local user's approval.
inline constexpr int APPROVAL_TIMEOUT_SECS = 30;
/// Shortest accepted unattended-access password, in code points.
inline constexpr int MIN_UNATTENDED_PASSWORD_LEN = 8;
/// PBKDF2-HMAC-SHA256 iterations for every password the channel checks.
inline constexpr int PBKDF2_ITERATIONS = 200000;
/// Iteration counts a verifier may carry (a stored one, one from an agent package, one a host
/// offers): fewer would be weak, more would let one check stall its checker.
inline constexpr int MIN_PBKDF2_ITERATIONS = 100000;
inline constexpr int MAX_PBKDF2_ITERATIONS = 2000000;
/// Largest sealed frame on the wire (ciphertext and tag), in bytes.
inline constexpr int MAX_FRAME_BYTES = 16 * 1024 * 1024;
/// Largest payload of one message: the frame minus the type field and the tag.
inline constexpr int MAX_PAYLOAD_BYTES = MAX_FRAME_BYTES - 2 - 16;

/// Largest payload, in bytes, of a session message whose payload is a JSON record; 0 for the
/// types whose payload is not one (screen frames, file data, pings) and for unknown types. A
/// receiver refuses a larger record before it parses it.
int max_json_record_bytes(int type);

/// Why an operation of this component failed, for callers that act on the kind.
enum class ErrorReason {
    Other,
    WrongPassword,
    FingerprintMismatch,
    FingerprintRefused,
    RefusedByHost,
    Timeout,
    ProtocolError,
    ConnectionLost,
    RateLimited,
    Storage,
    /// An older host stopped accepting its temporary password after too many wrong guesses.
    SessionPasswordRetired,
    /// The host admits only the operator device that prepared it (its key lock).
    ControllerKeyRequired,
};

/// A failure of the channel, the handshake or the stores. what() is UTF-8 Turkish text for the
/// user; reason() is the kind.
class SecurityError : public std::runtime_error
{
public:
    explicit SecurityError(const QString &message);
    SecurityError(ErrorReason reason, const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
    ErrorReason reason() const { return m_reason; }

private:
    ErrorReason m_reason = ErrorReason::Other;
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

/// What a host keeps to check a password without knowing it: PBKDF2-HMAC-SHA256 output.
struct PasswordVerifier
{
    QByteArray salt;
    int iterations = 0;
    QByteArray hash;
};

/// A new salted PBKDF2-HMAC-SHA256 verifier of the password, in the form the identity stores.
PasswordVerifier make_password_verifier(const QString &password);
/// The verifier as a JSON object ("kdf", "iterations", "salt", "hash"; Base64 bytes).
QJsonObject password_verifier_to_json(const PasswordVerifier &verifier);
/// The verifier of such an object; std::nullopt for anything malformed, weaker than a 16-byte
/// salt and a 32-byte hash, or with an iteration count outside MIN_PBKDF2_ITERATIONS to
/// MAX_PBKDF2_ITERATIONS.
std::optional<PasswordVerifier> password_verifier_from_json(const QJsonValue &value);
/// Whether a password typed outside the channel (the local web console) matches a verifier:
/// PBKDF2 with the verifier's salt and count, compared in constant time. False for an empty
/// verifier.
bool password_matches(const PasswordVerifier &verifier, const QString &password);
/// The verifier the host checks its temporary session password against; derived once per
/// password and shared with the channel's logins.
PasswordVerifier session_password_verifier(const QString &password);

/// The folder the identity of this user lives in: ~/.config/r17_remote_desktop (HOME first).
QString default_identity_dir();

/// This machine's identity: an Ed25519 key pair and the settings kept beside it. All getters
/// and setters are thread-safe; every setter stores the settings file at once.
class DeviceIdentity
{
public:
    /// Loads or creates the identity in default_identity_dir().
    DeviceIdentity();
    /// Loads or creates the identity in config_dir. Throws SecurityError when the key file is
    /// unreadable or damaged (a new key would silently change this machine's device ID).
    explicit DeviceIdentity(const QString &config_dir);
    ~DeviceIdentity();
    DeviceIdentity(const DeviceIdentity &) = delete;
    DeviceIdentity &operator=(const DeviceIdentity &) = delete;

    QString config_dir() const;
    /// Nine digits derived from the public key.
    QString device_id() const;
    /// SHA-256 of the public key, its first 16 bytes as eight groups of four hex digits.
    QString fingerprint() const;
    QString public_key_b64() const;
    /// How the private key is protected at rest, in Turkish.
    QString storage_protection() const;

    QString device_name() const;
    void set_device_name(const QString &name);
    QString organization() const;
    void set_organization(const QString &organization);
    QString relay_host() const;
    void set_relay_host(const QString &host);
    int relay_port() const;
    void set_relay_port(int port);
    int listen_port() const;
    void set_listen_port(int port);
    int web_port() const;
    void set_web_port(int port);

    /// Stores a salted PBKDF2 verifier of the password (never the password) and enables
    /// unattended access. Throws SecurityError for a password shorter than
    /// MIN_UNATTENDED_PASSWORD_LEN.
    void set_unattended_password(const QString &password);
    bool unattended_enabled() const;
    /// The verifier a host checks unattended logins against; empty while disabled.
    std::optional<PasswordVerifier> unattended_verifier() const;
    /// Takes a verifier made elsewhere (an agent package carries one, never the password)
    /// and enables unattended access. Throws SecurityError for an iteration count outside
    /// MIN_PBKDF2_ITERATIONS to MAX_PBKDF2_ITERATIONS.
    void set_unattended_verifier(const PasswordVerifier &verifier);

    /// The public key of the machine that prepared this one, as Base64; may be empty.
    QString controller_key_b64() const;
    /// While set, a host admits only an operator whose device key is controller_key_b64().
    bool restrict_to_controller_key() const;
    void set_controller_key(const QString &public_key_b64, bool restrict_to_it);
    /// Counts the times the key lock was set (in this process). Whatever was granted while the
    /// count had another value (a web console login) no longer stands.
    quint64 key_lock_generation() const;

private:
    friend class IdentitySigner;
    class Private;
    std::unique_ptr<Private> d;
};

/// One saved machine as the vault keeps it: keys in their stored order, JSON-expressible
/// values, unknown keys kept.
class OrderedRecord
{
public:
    using Entry = QPair<QString, QJsonValue>;

    OrderedRecord() = default;
    OrderedRecord(std::initializer_list<Entry> entries);

    const QVector<Entry> &entries() const { return m_entries; }
    QStringList keys() const;
    bool contains(const QString &key) const;
    /// The value, or an undefined QJsonValue when the key is missing.
    QJsonValue value(const QString &key) const;
    /// The value as text (numbers in decimal), empty when missing.
    QString text(const QString &key) const;
    /// Replaces the value in place, or appends the key at the end.
    void insert(const QString &key, const QJsonValue &value);
    bool isEmpty() const { return m_entries.isEmpty(); }
    /// The same values in a QJsonObject (whose keys are sorted).
    QJsonObject to_json_object() const;
    bool operator==(const OrderedRecord &other) const { return m_entries == other.m_entries; }

private:
    QVector<Entry> m_entries;
};

/// The directory of saved machines, custom names and pinned fingerprints, stored encrypted
/// (AES-256-GCM) beside the identity. Every change is written at once. GUI thread only.
class EncryptedContactVault
{
public:
    /// Loads the vault of identity's config_dir. A file that fails to decrypt or parse is
    /// moved aside and reported by load_warning(); the vault then starts empty.
    explicit EncryptedContactVault(const DeviceIdentity &identity);
    ~EncryptedContactVault();
    EncryptedContactVault(const EncryptedContactVault &) = delete;
    EncryptedContactVault &operator=(const EncryptedContactVault &) = delete;

    /// Turkish text naming the damaged file that was moved aside; empty when loading went well.
    QString load_warning() const;

    QVector<OrderedRecord> contacts() const;
    /// Ordered group names; always contains "Müşteriler".
    QStringList groups() const;
    /// Replaces the record with the same (normalised id, host), keeping its key order and
    /// extra keys, or appends the record. Adds a new non-empty group name to groups().
    void add_or_update_contact(const OrderedRecord &record);
    /// An edit: record takes the place of the one saved under (old_id, old_host), at its
    /// position, keeping its extra keys; appended when none is saved there. Another record
    /// already saved under the new (id, host) goes, so the machine is never listed twice.
    void replace_contact(
        const QString &old_id, const QString &old_host, const OrderedRecord &record);
    /// Removes the record with that (normalised id, host); nothing happens when none matches.
    void remove_contact(const QString &id, const QString &host);
    /// Gives the machine the name, also when no record of it is saved.
    void rename_contact(const QString &id, const QString &host, const QString &name);
    QString get_custom_name(const QString &id, const QString &fallback = QString()) const;
    QString get_pinned_fingerprint(const QString &id) const;
    /// Trusts the fingerprint for the ID; never changes a custom name.
    void pin_fingerprint(const QString &id, const QString &fingerprint,
        const QString &peer_name = QString(), const QString &host = QString());
    /// Stops trusting the ID's pinned key, so that the next connection asks again. Returns
    /// whether a pin was removed.
    bool forget_fingerprint(const QString &id);

private:
    class Private;
    std::unique_ptr<Private> d;
};

/// Arguments of open_client_channel.
struct ClientLoginOptions
{
    const DeviceIdentity *identity = nullptr;
    QString password;
    /// "full", "view" or "file_only"; empty means "full".
    QString requested_mode = QStringLiteral("full");
    /// When set, the host's fingerprint must equal it; trust_callback is then not asked.
    std::optional<QString> expected_fingerprint;
    /// Asked on the calling thread, before any password material is sent, when no fingerprint
    /// is expected. False, or no callback, refuses the host.
    std::function<bool(const QString &device_id, const QString &fingerprint)> trust_callback;
    /// Bound for each handshake step; the wait for the host's approval has its own bound.
    std::chrono::milliseconds handshake_timeout{15000};
};

/// Runs the client end of the login on a connected blocking socket and returns the open
/// channel, with the peer's device ID, fingerprint, name and the granted mode set. Takes
/// ownership of fd in every case. Throws SecurityError with a Turkish text and a reason.
ChannelPtr open_client_channel(socket_platform::NativeSocket fd, const ClientLoginOptions &options);

/// Which of the host's secrets the client's password matched.
enum class MatchedSecret { None, Session, Unattended };

/// What a client asked for, known after HostLogin::authenticate().
struct LoginRequest
{
    MatchedSecret matched = MatchedSecret::None;
    QString client_name;
    /// "full", "view" or "file_only".
    QString requested_mode;
};

/// Server end of one incoming connection's login, on an accepted blocking socket. Used on
/// the host server's connection thread: handshake(), authenticate(), then admit() or refuse().
class HostLogin
{
public:
    /// Takes ownership of fd. session_password may be empty (no temporary password is offered).
    HostLogin(socket_platform::NativeSocket fd, const DeviceIdentity &identity,
        const QString &session_password,
        std::chrono::milliseconds handshake_timeout = std::chrono::milliseconds(15000));
    ~HostLogin();
    HostLogin(const HostLogin &) = delete;
    HostLogin &operator=(const HostLogin &) = delete;

    /// Key exchange and both signatures. Afterwards the client's identity is known.
    void handshake();
    QString client_device_id() const;
    QString client_fingerprint() const;
    QString client_public_key_b64() const;

    /// Runs the password check for the session password and, when enabled, the unattended
    /// verifier. A wrong password tells the client so, closes the connection and returns
    /// MatchedSecret::None; otherwise it reads the client's name and requested mode.
    LoginRequest authenticate();
    /// Call before authenticate(): offers only the allowed ones of the secrets the host has,
    /// and refuses a client that matches none of them with the given reason (WrongPassword
    /// unless set).
    void restrict_offer(bool session_password, bool unattended_password, ErrorReason mismatch);
    /// Admits the client with the granted mode and this machine's name; the channel is open.
    ChannelPtr admit(const QString &granted_mode);
    /// Tells the client why it is refused (if the keys are agreed) and closes. Any time.
    void refuse(ErrorReason reason) noexcept;

private:
    class Private;
    std::unique_ptr<Private> d;
};

/// Signs a message with this machine's private key (which never leaves the identity).
QByteArray sign_as_device(const DeviceIdentity &identity, const QByteArray &message);
/// Whether signature is the holder of public_key_b64 signing message.
bool verify_device_signature(
    const QString &public_key_b64, const QByteArray &message, const QByteArray &signature);
/// The device ID a public key stands for; empty for a malformed key.
QString device_id_for_public_key(const QString &public_key_b64);

/// Display form of a device ID ("129 453 341"); any other text comes back unchanged. Never throws.
QString format_device_id(const QString &id);
/// Canonical form of a typed target: nine digits for a device ID, the trimmed text otherwise.
/// Never throws.
QString normalize_device_id(const QString &text);
/// The one rule for what a typed target or stored ID is: a device ID when normalising gives
/// nine ASCII digits, otherwise an address (host, or host:port). Never throws.
bool is_device_id(const QString &text);
/// The integer a JSON value holds when it is a number without a fractional part inside
/// [min, max]; otherwise std::nullopt. Peer-supplied numbers go through this, never through a
/// bare cast of toDouble(), which is undefined for values outside the target type.
std::optional<qint64> json_integer(const QJsonValue &value, qint64 min, qint64 max);
/// The same, with fallback for a missing, mistyped or out-of-range value.
qint64 json_integer_or(const QJsonValue &value, qint64 min, qint64 max, qint64 fallback);
/// SHA-256 of a stream of bytes, fed in pieces; uses the processor's SHA instructions where it
/// has them, several times faster than a portable implementation on large files.
class Sha256Stream
{
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream &) = delete;
    Sha256Stream &operator=(const Sha256Stream &) = delete;

    void add(const QByteArray &data);
    /// Everything the device still holds, read in blocks; false on a read error.
    bool add(QIODevice &device);
    /// The 32-byte digest; the stream takes no more data afterwards.
    QByteArray result();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

/// QJsonDocument::fromJson for bytes from a peer. Also refuses a document in which an object
/// repeats a key (Qt's parser would leak the earlier value) or that nests deeper than 128
/// levels. On failure the document is null and error, when given, says why.
QJsonDocument parse_peer_json(const QByteArray &json, QString *error = nullptr);
/// A random password from the system's CSPRNG; length 0 picks the default for session
/// passwords (8 characters).
QString generate_random_session_password(int length = 0);

/// Files and folders only this user may use: mode 0600 or 0700 on POSIX; on Windows a
/// protected access list granting full control to the account the program runs as and to no
/// one else (folders pass it on to what is created in them).
/// Creates path for writing. An existing name is refused, a link planted there included, and
/// none is followed; name_taken, when given, tells that refusal from other failures.
std::unique_ptr<QFile> create_private_file(const QString &path, bool *name_taken = nullptr);
/// Opens path for appending only, creating it owner-only; an existing file is made owner-only.
std::unique_ptr<QFile> open_private_append(const QString &path);
/// Makes an existing file or folder owner-only; false when the system refused.
bool restrict_to_owner(const QString &path);
/// Writes what the system holds of an open file through to the disk.
bool sync_to_disk(QFile &file);
/// Renames from to to in one step, replacing what was there: to names either its old or its
/// new content, never a mix or nothing.
bool replace_file(const QString &from, const QString &to);
/// The system's own text for an error code: an errno value on POSIX, a GetLastError value on
/// Windows (in the system's language there).
QString system_error_text(unsigned long code);

} // namespace crypto_protocol

Q_DECLARE_METATYPE(crypto_protocol::OrderedRecord)
