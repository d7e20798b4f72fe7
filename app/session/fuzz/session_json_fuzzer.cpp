// Fuzzes the JSON records of an admitted session at both ends. The operator's receive worker
// takes the host's messages from a scripted channel, and the readers of session_messages see
// every record; the host's readers of operator records (input events, video configuration,
// names and chat) see the same bytes as the host's session parses them.
//
// Input: chunks separated by 0xFF, a byte that valid UTF-8, and so valid JSON, never holds.
// A chunk's first byte picks the message type (or the host's readers), the rest is the payload.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

#include <QJsonDocument>

#include "app/session/remote_client_worker.h"
#include "app/session/session_messages.h"
#include "components/crypto_protocol.h"
#include "components/network_engine.h"
#include "components/os_bridge.h"

using namespace crypto_protocol;
namespace msg = session_messages;

namespace {

const int OPERATOR_TYPES[] = {MSG_VIDEO_FRAME, MSG_SYS_INFO, MSG_CHAT, MSG_FILE_RESP, MSG_CMD_RESP,
    MSG_SET_UNATTENDED_RESP, MSG_CLIPBOARD, MSG_PING, MSG_DISCONNECT};
constexpr int OPERATOR_TYPE_COUNT = int(sizeof OPERATOR_TYPES / sizeof OPERATOR_TYPES[0]);
constexpr char CHUNK_END = '\xff';

// Hands the worker the planned messages, then reports the connection lost.
class ScriptedChannel : public EncryptedSocketChannel
{
public:
    explicit ScriptedChannel(std::deque<Packet> packets)
        : m_packets(std::move(packets))
    {
    }

    Packet recv_packet() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_closed || m_packets.empty())
            throw SecurityError(ErrorReason::ConnectionLost, QStringLiteral("bitti"));
        Packet p = std::move(m_packets.front());
        m_packets.pop_front();
        return p;
    }
    void send_json(int, const QJsonObject &) override { }
    void send_packet(int, const QByteArray &) override { }
    void close() noexcept override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
    }
    void close(int, const QJsonObject &) noexcept override { close(); }
    bool closed() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_closed;
    }
    QString peer_name() const override { return QStringLiteral("peer"); }
    void set_peer_name(const QString &) override { }
    QString peer_device_id() const override { return QStringLiteral("123456789"); }
    QString peer_fingerprint() const override { return QString(); }
    QString session_mode() const override { return QStringLiteral("full"); }

private:
    mutable std::mutex m_mutex;
    std::deque<Packet> m_packets;
    bool m_closed = false;
};

// A decoder whose picture sizes come from the payload, so the worker's checks of what a
// decoder hands it (sizes against the pixel buffer) see hostile values too.
class ScriptedDecoder : public FrameDecoder
{
public:
    std::optional<os_bridge::DecodedImage> decode_packet(const QByteArray &payload) override
    {
        if (payload.size() < 5)
            return std::nullopt;
        const auto *b = reinterpret_cast<const uchar *>(payload.constData());
        m_needs_keyframe = (b[0] & 1) != 0;
        os_bridge::DecodedImage image;
        image.width = qint16((b[1] << 8) | b[2]);
        image.height = qint16((b[3] << 8) | b[4]);
        image.rgb = payload.mid(5);
        return image;
    }
    bool needs_keyframe() const override { return m_needs_keyframe; }
    void clear_needs_keyframe() override { m_needs_keyframe = false; }
    int orig_width() const override { return 1; }
    int orig_height() const override { return 1; }

private:
    bool m_needs_keyframe = false;
};

void run_worker(std::deque<Packet> packets)
{
    RemoteClientWorker worker(std::make_shared<ScriptedChannel>(std::move(packets)),
        std::make_unique<ScriptedDecoder>(), [] {
            return 0.0;
        });
    worker.start();
    worker.wait();
}

void read_as_operator(const QByteArray &payload)
{
    msg::Record record;
    try {
        record = msg::parse_record(payload);
        msg::text_or(record, QStringLiteral("reason"), msg::PEER_CLOSED_REASON);
    } catch (const msg::MalformedRecord &) {
        return;
    }
    msg::read_system_info(record);
    msg::read_file_response(record);
    msg::read_command_response(record);
    msg::read_unattended_response(record, QStringLiteral("peer"));
    if (msg::read_clipboard_text(record).toUcs4().size() > msg::CLIPBOARD_MAX_CHARS)
        __builtin_trap();
}

bool is_clean(const QString &text, int max_chars)
{
    const QVector<uint> cps = text.toUcs4();
    for (const uint cp : cps) {
        const QChar::Category cat = QChar::category(cp);
        if (cat == QChar::Other_Control || cat == QChar::Other_Format
            || cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph)
            return false;
    }
    return cps.size() <= max_chars;
}

// The host's readers, each with the bound it promises to keep for what reaches the desktop,
// the display or the stored settings.
void read_as_host(const QByteArray &payload)
{
    const QJsonDocument doc = parse_peer_json(payload);
    // What the peer reader accepts holds no repeated key, so Qt's parser may see it directly,
    // and must read it the same way.
    if (!doc.isNull() && QJsonDocument::fromJson(payload) != doc)
        __builtin_trap();
    const QJsonObject record = doc.isObject() ? doc.object() : QJsonObject();
    os_bridge::parse_mouse_action(record);
    if (const std::optional<os_bridge::KeyAction> key = os_bridge::parse_key_action(record)) {
        if (key->keys.size() > os_bridge::MAX_COMBO_KEYS
            || key->text.toUcs4().size() > os_bridge::MAX_INJECTED_TEXT_CHARS)
            __builtin_trap();
        for (const uint cp : key->text.toUcs4())
            if (!os_bridge::is_printable(cp))
                __builtin_trap();
    }
    os_bridge::VideoSettings settings;
    os_bridge::apply_video_config(record, settings);
    if (settings.quality < 1 || settings.quality > 100 || settings.fps < 1 || settings.fps > 60
        || !(settings.scale_factor >= 0.1 && settings.scale_factor <= 1.0)
        || settings.monitor_index < 0)
        __builtin_trap();
    for (const char *key : {"sender", "device_name"}) {
        const QString name =
            network_engine::clean_text(record.value(QLatin1String(key)).toString(), 64);
        if (!is_clean(name, 64))
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    msg::register_metatypes();
    const QByteArray input(reinterpret_cast<const char *>(bytes), int(size));
    std::deque<Packet> packets;
    for (const QByteArray &chunk : input.split(CHUNK_END)) {
        if (chunk.isEmpty())
            continue;
        const int which = quint8(chunk.at(0)) % (OPERATOR_TYPE_COUNT + 1);
        const QByteArray payload = chunk.mid(1);
        if (which == OPERATOR_TYPE_COUNT) {
            read_as_host(payload);
            continue;
        }
        packets.push_back(Packet{OPERATOR_TYPES[which], payload});
        read_as_operator(payload);
    }
    if (!packets.empty())
        run_worker(std::move(packets));
    return 0;
}
