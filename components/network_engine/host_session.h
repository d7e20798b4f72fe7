// HostSession - serves one admitted operator: answers session messages on the connection thread
// (file requests on a thread of their own), streams the screen on another and sends telemetry
// and keep-alives.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <QJsonObject>
#include <QString>

#include "components/crypto_protocol.h"

namespace network_engine {

class AuditLogger;
class FileAuditTrail;
class FileRootPolicy;
class HostVideoStream;

/// What a session needs from its server; every member is safe to call from session threads.
struct HostSessionContext
{
    crypto_protocol::DeviceIdentity *identity = nullptr;
    AuditLogger *audit = nullptr;
    const FileRootPolicy *files = nullptr;
    std::function<bool()> allow_remote_shell;
    std::function<bool()> allow_remote_unattended_setup;
    std::function<void(const QString &client_id, const QString &sender, const QString &text)>
        on_chat;
    std::function<void(const QString &client_id, const QString &text)> on_clipboard;
};

class HostSession
{
public:
    /// A session that hears nothing from its operator for this long is closed.
    static constexpr int IDLE_TIMEOUT_MS = 45000;
    static constexpr int TELEMETRY_INTERVAL_MS = 3000;
    static constexpr int PING_INTERVAL_MS = 10000;
    static constexpr int MAX_CLIPBOARD_CHARS = 65536;
    /// Messages posted for the session's sender and not yet sent; further ones are refused.
    static constexpr int MAX_OUTBOX = 64;

    HostSession(crypto_protocol::ChannelPtr channel, const QString &client_id, const QString &mode,
        HostSessionContext context);
    ~HostSession();
    HostSession(const HostSession &) = delete;
    HostSession &operator=(const HostSession &) = delete;

    /// Serves the session until the operator leaves or the channel closes.
    void run();
    /// Ends the session from any thread.
    void stop(const QString &reason);
    /// Hands a message to the session's own sender and returns at once, so a caller never
    /// waits on an operator's network. False when the session is ending or too far behind.
    bool post(int type, const QJsonObject &record);

    const crypto_protocol::ChannelPtr &channel() const { return m_channel; }
    const QString &mode() const { return m_mode; }

private:
    void dispatch(const crypto_protocol::Packet &packet);
    /// Drops a JSON record larger than its type allows, unparsed; the first one is audited.
    void drop_oversized(const crypto_protocol::Packet &packet);
    void on_input(int type, const QJsonObject &record);
    void on_clipboard(const QJsonObject &record);
    void on_chat(const QJsonObject &record);
    void on_file_message(const crypto_protocol::Packet &packet);
    void on_command(const QJsonObject &record);
    void on_set_unattended(const QJsonObject &record);
    void heartbeat();
    /// Waits until a message is posted, the session ends or the deadline passes; returns the
    /// posted messages, or nothing once the session ends.
    std::optional<std::deque<std::pair<int, QJsonObject>>> wait_for_work(qint64 until_ms);
    void send_telemetry();

    crypto_protocol::ChannelPtr m_channel;
    QString m_client_id;
    QString m_mode;
    HostSessionContext m_ctx;
    std::unique_ptr<HostVideoStream> m_video;
    struct Input;
    std::unique_ptr<Input> m_input;
    std::unique_ptr<FileAuditTrail> m_file_audit; // outlives the file thread below
    struct Files;
    std::unique_ptr<Files> m_files;

    std::thread m_heartbeat;
    std::thread m_command;
    std::atomic<bool> m_command_busy{false};
    std::atomic<qint64> m_last_heard_ms{0};
    bool m_oversized_noted = false; // connection thread only
    std::mutex m_wake_mutex;
    std::condition_variable m_wake;
    bool m_ending = false; // guarded by m_wake_mutex, as is the outbox
    std::deque<std::pair<int, QJsonObject>> m_outbox;
};

} // namespace network_engine
