#include "components/network_engine/host_session.h"

#include <algorithm>

#include <QDateTime>
#include <QJsonDocument>

#include "components/network_engine.h"
#include "components/network_engine/command_runner.h"
#include "components/network_engine/file_audit_trail.h"
#include "components/network_engine/host_file_service.h"
#include "components/network_engine/host_video_stream.h"
#include "components/network_engine/system_telemetry.h"
#include "components/os_bridge.h"

namespace network_engine {

using namespace crypto_protocol;

namespace {

qint64 now_ms()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// A JSON payload from the operator; anything but an object reads as an empty record.
QJsonObject record_of(const QByteArray &payload)
{
    const QJsonDocument doc = parse_peer_json(payload);
    return doc.isObject() ? doc.object() : QJsonObject();
}

QString cut_code_points(const QString &text, int max)
{
    const QVector<uint> cps = text.toUcs4();
    if (cps.size() <= max)
        return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(cps.constData()), max);
}

} // namespace

struct HostSession::Input
{
    os_bridge::InputInjector injector;
};

// The session's file work, on a thread of its own: the connection thread only queues file
// messages, so it decrypts the next chunk while this one is hashed and written. The answers go
// out in the order of the requests, sealed and written on a sender thread while the next chunk
// is read here. The operator may get ahead by MAX_QUEUED_BYTES; beyond that the connection
// thread waits, as it did while it did the work itself.
struct HostSession::Files
{
    static constexpr qint64 MAX_QUEUED_BYTES = 8 * 1024 * 1024;

    Files(const FileRootPolicy &policy, ChannelPtr session_channel, FileAuditTrail *trail)
        : service(policy, trail)
        , channel(std::move(session_channel))
        , answers(channel)
        , thread([this] {
            serve();
        })
    {
    }
    ~Files()
    {
        end();
        thread.join();
    }

    void queue(Packet packet)
    {
        std::unique_lock<std::mutex> lock(mutex);
        room.wait(lock, [this] {
            return ending || queued_bytes < MAX_QUEUED_BYTES;
        });
        if (ending)
            return;
        queued_bytes += packet.payload.size();
        pending.push_back(std::move(packet));
        wake.notify_all();
    }

    void end()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ending = true;
        }
        wake.notify_all();
        room.notify_all();
    }

    void serve()
    {
        try {
            while (std::optional<Packet> request = next()) {
                const Packet answer = service.answer(*request);
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    queued_bytes -= request->payload.size();
                }
                room.notify_all();
                // Sealed and written on the sender's thread while the next chunk is read here.
                answers.send(answer.type, answer.payload);
            }
        } catch (const std::exception &) {
            // The channel broke: the session is over, and nothing more is taken.
            channel->close();
            end();
        }
    }

    std::optional<Packet> next()
    {
        std::unique_lock<std::mutex> lock(mutex);
        wake.wait(lock, [this] {
            return ending || !pending.empty();
        });
        if (ending)
            return std::nullopt;
        Packet request = std::move(pending.front());
        pending.pop_front();
        return request;
    }

    HostFileService service; // the file thread's alone
    ChannelPtr channel;
    file_transfer::PipelinedSender answers; // used by the file thread only
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable room;
    std::deque<Packet> pending; // guarded by mutex, as are queued_bytes and ending
    qint64 queued_bytes = 0;
    bool ending = false;
    std::thread thread; // last, so that it starts once everything above exists
};

HostSession::HostSession(
    ChannelPtr channel, const QString &client_id, const QString &mode, HostSessionContext context)
    : m_channel(std::move(channel))
    , m_client_id(client_id)
    , m_mode(mode)
    , m_ctx(std::move(context))
{
    if (m_ctx.audit)
        m_file_audit = std::make_unique<FileAuditTrail>(*m_ctx.audit, m_channel->peer_device_id());
}

HostSession::~HostSession()
{
    stop(QString());
    if (m_heartbeat.joinable())
        m_heartbeat.join();
    if (m_command.joinable())
        m_command.join();
}

void HostSession::stop(const QString &reason)
{
    {
        std::lock_guard<std::mutex> lock(m_wake_mutex);
        m_ending = true;
    }
    m_wake.notify_all();
    if (reason.isEmpty()) {
        m_channel->close();
    } else {
        QJsonObject notice;
        notice.insert(QStringLiteral("reason"), reason);
        m_channel->close(MSG_DISCONNECT, notice);
    }
}

void HostSession::run()
{
    m_last_heard_ms = now_ms();
    if (m_mode != QLatin1String("file_only")) {
        m_video = std::make_unique<HostVideoStream>(m_channel);
        m_video->start();
    }
    if (m_mode == QLatin1String("full"))
        m_input = std::make_unique<Input>();
    if (m_mode != QLatin1String("view") && m_ctx.files)
        m_files = std::make_unique<Files>(*m_ctx.files, m_channel, m_file_audit.get());
    m_heartbeat = std::thread([this] {
        heartbeat();
    });
    try {
        while (!m_channel->closed())
            dispatch(m_channel->recv_packet());
    } catch (const std::exception &) {
        // The channel broke or was closed: the session is over either way.
    }
    stop(QString());
    m_files.reset(); // the channel is closed, so its thread ends at once
    if (m_video)
        m_video->stop();
}

void HostSession::drop_oversized(const Packet &packet)
{
    if (m_oversized_noted || !m_ctx.audit)
        return;
    m_oversized_noted = true;
    m_ctx.audit->record(QStringLiteral("SECURITY"),
        QStringLiteral("Sınırı aşan oturum kaydı reddedildi"),
        {{QStringLiteral("Cihaz"), m_client_id},
            {QStringLiteral("Tür"), QString::number(packet.type)},
            {QStringLiteral("Bayt"), QString::number(packet.payload.size())}});
}

void HostSession::dispatch(const Packet &packet)
{
    m_last_heard_ms = now_ms();
    const int limit = max_json_record_bytes(packet.type);
    if (limit > 0 && packet.payload.size() > limit) {
        drop_oversized(packet);
        return;
    }
    switch (packet.type) {
    case MSG_VIDEO_CONFIG:
        if (m_video)
            m_video->apply_config(record_of(packet.payload));
        break;
    case MSG_INPUT_MOUSE:
    case MSG_INPUT_KEY:
        on_input(packet.type, record_of(packet.payload));
        break;
    case MSG_CLIPBOARD:
        on_clipboard(record_of(packet.payload));
        break;
    case MSG_CHAT:
        on_chat(record_of(packet.payload));
        break;
    case MSG_FILE_REQ:
    case MSG_FILE_DATA:
        on_file_message(packet);
        break;
    case MSG_CMD_REQ:
        on_command(record_of(packet.payload));
        break;
    case MSG_SET_UNATTENDED:
        on_set_unattended(record_of(packet.payload));
        break;
    case MSG_PING:
        m_channel->send_packet(MSG_PONG, packet.payload);
        break;
    case MSG_DISCONNECT:
        m_channel->close();
        break;
    default:
        break; // pongs and anything unknown only count as signs of life
    }
}

void HostSession::on_input(int type, const QJsonObject &record)
{
    // Only a "full" session has an injector; in "view" and "file_only" input is dropped.
    if (!m_input || !m_input->injector.available())
        return;
    if (m_video) {
        if (const std::optional<os_bridge::MonitorInfo> monitor = m_video->current_monitor())
            m_input->injector.set_monitor(*monitor);
        else
            return; // nothing has been shown yet, so no click can be meant
    }
    if (type == MSG_INPUT_MOUSE) {
        if (const std::optional<os_bridge::MouseAction> a = os_bridge::parse_mouse_action(record))
            m_input->injector.inject(*a);
    } else if (const std::optional<os_bridge::KeyAction> a = os_bridge::parse_key_action(record)) {
        m_input->injector.inject(*a);
    }
}

void HostSession::on_clipboard(const QJsonObject &record)
{
    if (m_mode != QLatin1String("full"))
        return;
    const QString text =
        cut_code_points(record.value(QStringLiteral("text")).toString(), MAX_CLIPBOARD_CHARS);
    if (!text.isEmpty() && m_ctx.on_clipboard)
        m_ctx.on_clipboard(m_client_id, text);
}

void HostSession::on_chat(const QJsonObject &record)
{
    const QString text = record.value(QStringLiteral("text")).toString().trimmed();
    if (text.isEmpty() || !m_ctx.on_chat)
        return;
    QString sender = clean_text(record.value(QStringLiteral("sender")).toString(), 64);
    if (sender.isEmpty())
        sender = m_channel->peer_name();
    m_ctx.on_chat(m_client_id, sender, cut_code_points(text, 4000));
}

void HostSession::on_file_message(const Packet &packet)
{
    if (m_files) {
        m_files->queue(packet);
        return;
    }
    const Packet reply = HostFileService::refusal(
        packet, QStringLiteral("Bu oturumda dosya aktarım izni yok."), m_file_audit.get());
    m_channel->send_packet(reply.type, reply.payload);
}

void HostSession::on_command(const QJsonObject &record)
{
    const QString command = record.value(QStringLiteral("command")).toString().trimmed();
    auto answer = [channel = m_channel](const QString &output) {
        QJsonObject resp;
        resp.insert(QStringLiteral("op"), QStringLiteral("exec"));
        resp.insert(QStringLiteral("output"), output);
        try {
            channel->send_json(MSG_CMD_RESP, resp);
        } catch (const std::exception &) {
            // The operator left while the command ran.
        }
    };
    if (record.value(QStringLiteral("op")).toString() != QLatin1String("exec") || command.isEmpty())
        return;
    if (m_mode != QLatin1String("full") || !m_ctx.allow_remote_shell
        || !m_ctx.allow_remote_shell()) {
        answer(QStringLiteral("Uzaktan komut çalıştırma bu bilgisayarda kapalı."));
        return;
    }
    if (m_command_busy.exchange(true)) {
        answer(QStringLiteral("Önceki komut hâlâ çalışıyor; bitmesini bekleyin."));
        return;
    }
    if (m_command.joinable())
        m_command.join();
    if (m_ctx.audit)
        m_ctx.audit->record(QStringLiteral("SECURITY"),
            QStringLiteral("Uzaktan komut çalıştırıldı"),
            {{QStringLiteral("Cihaz"), m_client_id}, {QStringLiteral("Komut"), command}});
    // On a thread of its own, so input and the screen keep flowing while the command runs.
    m_command = std::thread([this, command, answer] {
        answer(CommandRunner::run(command));
        m_command_busy = false;
    });
}

void HostSession::on_set_unattended(const QJsonObject &record)
{
    const QString name = clean_text(record.value(QStringLiteral("device_name")).toString(), 64);
    const QString password =
        record.value(QStringLiteral("unattended_password")).toString().trimmed();
    QJsonObject resp;
    auto fail = [&](const QString &error) {
        resp.insert(QStringLiteral("ok"), false);
        resp.insert(QStringLiteral("error"), error);
        m_channel->send_json(MSG_SET_UNATTENDED_RESP, resp);
    };
    if (m_mode != QLatin1String("full") || !m_ctx.allow_remote_unattended_setup
        || !m_ctx.allow_remote_unattended_setup()) {
        fail(QStringLiteral(
            "Bu bilgisayar kalıcı erişim ayarlarının uzaktan değiştirilmesine izin vermiyor."));
        return;
    }
    if (name.isEmpty() && password.isEmpty()) {
        fail(QStringLiteral("Değiştirilecek bir ayar gönderilmedi."));
        return;
    }
    if (!password.isEmpty() && password.toUcs4().size() < MIN_UNATTENDED_PASSWORD_LEN) {
        fail(QStringLiteral("Parola en az %1 karakter olmalı.").arg(MIN_UNATTENDED_PASSWORD_LEN));
        return;
    }
    try {
        if (!name.isEmpty())
            m_ctx.identity->set_device_name(name);
        if (!password.isEmpty())
            m_ctx.identity->set_unattended_password(password);
    } catch (const std::exception &e) {
        fail(QString::fromUtf8(e.what()));
        return;
    }
    if (m_ctx.audit)
        m_ctx.audit->record(QStringLiteral("SECURITY"),
            QStringLiteral("Kalıcı erişim uzaktan değiştirildi"),
            {{QStringLiteral("Cihaz"), m_client_id},
                {QStringLiteral("İsim"), name.isEmpty() ? QStringLiteral("-") : name},
                {QStringLiteral("Parola"),
                    password.isEmpty() ? QStringLiteral("değişmedi")
                                       : QStringLiteral("yenilendi")}});
    resp.insert(QStringLiteral("ok"), true);
    resp.insert(QStringLiteral("device_name"), m_ctx.identity->device_name());
    resp.insert(QStringLiteral("message"), QStringLiteral("Ayarlar karşı makinede kaydedildi."));
    m_channel->send_json(MSG_SET_UNATTENDED_RESP, resp);
}

void HostSession::send_telemetry()
{
    static thread_local SystemTelemetry telemetry;
    QJsonObject info = telemetry.sample();
    if (m_video) {
        info.insert(QStringLiteral("monitors"), m_video->monitors_json());
        const QString encoder = m_video->encoder_name();
        if (!encoder.isEmpty())
            info.insert(QStringLiteral("video_encoder"), encoder);
    }
    m_channel->send_json(MSG_SYS_INFO, info);
}

bool HostSession::post(int type, const QJsonObject &record)
{
    {
        std::lock_guard<std::mutex> lock(m_wake_mutex);
        if (m_ending || m_channel->closed() || m_outbox.size() >= size_t(MAX_OUTBOX))
            return false;
        m_outbox.emplace_back(type, record);
    }
    m_wake.notify_all();
    return true;
}

std::optional<std::deque<std::pair<int, QJsonObject>>> HostSession::wait_for_work(qint64 until_ms)
{
    std::unique_lock<std::mutex> lock(m_wake_mutex);
    m_wake.wait_for(
        lock, std::chrono::milliseconds(std::max<qint64>(0, until_ms - now_ms())), [this] {
            return m_ending || !m_outbox.empty();
        });
    if (m_ending || m_channel->closed())
        return std::nullopt;
    std::deque<std::pair<int, QJsonObject>> posted;
    posted.swap(m_outbox);
    return posted;
}

void HostSession::heartbeat()
{
    // This thread is also the sender of posted messages: if the operator stops reading, only
    // this session waits, and the channel's send deadline ends it.
    qint64 next_ping = now_ms() + PING_INTERVAL_MS;
    qint64 next_telemetry = now_ms();
    try {
        while (const auto posted = wait_for_work(next_telemetry)) {
            for (const auto &[type, record] : *posted)
                m_channel->send_json(type, record);
            if (now_ms() < next_telemetry)
                continue;
            send_telemetry();
            next_telemetry = now_ms() + TELEMETRY_INTERVAL_MS;
            if (now_ms() >= next_ping) {
                m_channel->send_packet(MSG_PING, QByteArray::number(now_ms()));
                next_ping = now_ms() + PING_INTERVAL_MS;
            }
            if (now_ms() - m_last_heard_ms.load() > IDLE_TIMEOUT_MS) {
                stop(QStringLiteral("Operatörden yanıt gelmedi; bağlantı kapatıldı."));
                return;
            }
        }
    } catch (const std::exception &) {
        m_channel->close();
    }
}

} // namespace network_engine
