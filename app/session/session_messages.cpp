#include "app/session/session_messages.h"

#include <limits>
#include <mutex>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaType>
#include <QRegion>
#include <QTextCodec>

#include "components/crypto_protocol.h"

namespace session_messages {

namespace {

double number_or(const Record &record, const QString &key, double fallback)
{
    const QJsonValue value = record.value(key);
    return value.isDouble() ? value.toDouble() : fallback;
}

// Display fields never end a session: a value of the wrong type shows as the default.
QString shown_text(const Record &record, const QString &key, const QString &fallback)
{
    const QJsonValue value = record.value(key);
    return value.isString() ? value.toString() : fallback;
}

QString first_text(const QJsonValue &value, const QString &fallback)
{
    const QJsonArray list = value.toArray();
    if (list.isEmpty() || !list.first().isString())
        return fallback;
    return list.first().toString();
}

QVector<int> monitor_indexes(const QJsonValue &value)
{
    QVector<int> indexes;
    const QJsonArray list = value.toArray();
    for (const QJsonValue &monitor : list)
        indexes.append(read_monitor_index(monitor));
    return indexes;
}

FileEntry read_file_entry(const Record &record)
{
    FileEntry entry;
    entry.name = shown_text(record, QStringLiteral("name"), QString());
    entry.path = shown_text(record, QStringLiteral("path"), QString());
    entry.is_dir = record.value(QStringLiteral("is_dir")).toBool(false);
    // The host's figure is only shown; one beyond any file size reads as unknown (0).
    entry.size = crypto_protocol::json_integer_or(
        record.value(QStringLiteral("size")), 0, std::numeric_limits<qint64>::max(), 0);
    return entry;
}

} // namespace

MalformedRecord::MalformedRecord(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

void register_metatypes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qRegisterMetaType<Record>("Record");
        qRegisterMetaType<QImage>("QImage");
        qRegisterMetaType<QRegion>("QRegion");
    });
}

Record parse_record(const QByteArray &payload)
{
    // QJsonDocument would take some invalid sequences; the peer must send real UTF-8.
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(payload.constData(), payload.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0)
        throw MalformedRecord(QStringLiteral("geçersiz UTF-8 verisi"));
    QString error;
    const QJsonDocument doc = crypto_protocol::parse_peer_json(payload, &error);
    if (doc.isNull())
        throw MalformedRecord(error);
    if (!doc.isObject())
        throw MalformedRecord(QStringLiteral("JSON nesnesi bekleniyordu"));
    return doc.object();
}

QString text_or(const Record &record, const QString &key, const QString &fallback)
{
    const QJsonValue value = record.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isString())
        throw MalformedRecord(QStringLiteral("'%1' alanı metin değil").arg(key));
    return value.toString();
}

QString clip_to_code_points(const QString &text, int max_chars)
{
    if (text.size() <= max_chars)
        return text;
    int units = 0;
    for (int points = 0; points < max_chars && units < text.size(); ++points) {
        const bool pair = text.at(units).isHighSurrogate() && units + 1 < text.size()
            && text.at(units + 1).isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return text.left(units);
}

int read_monitor_index(const QJsonValue &monitor)
{
    return int(crypto_protocol::json_integer_or(
        monitor.toObject().value(QStringLiteral("index")), 0, 0xffff, 0));
}

SystemInfo read_system_info(const Record &record)
{
    const QString dash = QStringLiteral("-");
    SystemInfo info;
    info.hostname = shown_text(record, QStringLiteral("hostname"), dash);
    info.username = shown_text(record, QStringLiteral("username"), dash);
    info.os_name = shown_text(record, QStringLiteral("os_name"), dash);
    info.arch = shown_text(record, QStringLiteral("arch"), dash);
    info.cpu_percent = number_or(record, QStringLiteral("cpu_percent"), 0);
    info.ram_percent = number_or(record, QStringLiteral("ram_percent"), 0);
    info.ram_total_gb = number_or(record, QStringLiteral("ram_total_gb"), 0);
    info.disk_percent = number_or(record, QStringLiteral("disk_percent"), 0);
    info.uptime = shown_text(record, QStringLiteral("uptime"), dash);
    info.first_ip = first_text(record.value(QStringLiteral("local_ips")), dash);
    info.monitors = monitor_indexes(record.value(QStringLiteral("monitors")));
    info.video_encoder = shown_text(record, QStringLiteral("video_encoder"), QString());
    return info;
}

FileResponse read_file_response(const Record &record)
{
    FileResponse resp;
    resp.op = shown_text(record, QStringLiteral("op"), QString());
    resp.ok = record.value(QStringLiteral("ok")).toBool(false);
    resp.path = shown_text(record, QStringLiteral("path"), QString());
    const QJsonArray entries = record.value(QStringLiteral("entries")).toArray();
    for (const QJsonValue &entry : entries) {
        // Anything but a record names no file; it would only be an empty row.
        if (entry.isObject())
            resp.entries.append(read_file_entry(entry.toObject()));
    }
    return resp;
}

CommandResponse read_command_response(const Record &record)
{
    return {shown_text(record, QStringLiteral("op"), QString()),
        shown_text(record, QStringLiteral("output"), QString())};
}

UnattendedSetupResponse read_unattended_response(
    const Record &record, const QString &requested_name)
{
    UnattendedSetupResponse resp;
    resp.ok = record.value(QStringLiteral("ok")).toBool(false);
    resp.error = shown_text(record, QStringLiteral("error"), UNATTENDED_DEFAULT_ERROR);
    resp.device_name = shown_text(record, QStringLiteral("device_name"), requested_name);
    resp.message = shown_text(record, QStringLiteral("message"), UNATTENDED_DEFAULT_MESSAGE);
    return resp;
}

QString read_clipboard_text(const Record &record)
{
    return clip_to_code_points(shown_text(record, QStringLiteral("text"), QString()));
}

Record keyframe_request()
{
    return {{QStringLiteral("force_keyframe"), true}};
}

Record codec_offer()
{
    return {{QStringLiteral("codec"), QStringLiteral("h264")},
        {QStringLiteral("force_keyframe"), true}};
}

Record video_settings(
    int quality, double scale_factor, int fps, int monitor_index, const QString &codec)
{
    return {{QStringLiteral("quality"), quality}, {QStringLiteral("scale_factor"), scale_factor},
        {QStringLiteral("fps"), fps}, {QStringLiteral("monitor_index"), monitor_index},
        {QStringLiteral("force_keyframe"), true}, {QStringLiteral("codec"), codec}};
}

Record disconnect_notice()
{
    return {{QStringLiteral("reason"), CLIENT_CLOSED_REASON}};
}

Record chat_message(const QString &sender, const QString &text, const QString &time)
{
    return {{QStringLiteral("sender"), sender}, {QStringLiteral("text"), text},
        {QStringLiteral("time"), time}};
}

Record command_request(const QString &command)
{
    return {{QStringLiteral("op"), QStringLiteral("exec")}, {QStringLiteral("command"), command}};
}

Record file_request(const QString &op, const QString &path)
{
    return {{QStringLiteral("op"), op}, {QStringLiteral("path"), path}};
}

Record unattended_setup_request(const QString &device_name, const QString &password)
{
    return {{QStringLiteral("device_name"), device_name},
        {QStringLiteral("unattended_password"), password}};
}

Record clipboard_text(const QString &text)
{
    return {{QStringLiteral("text"), clip_to_code_points(text)}};
}

Record mouse_event(const QString &action, int x, int y, const QString &button)
{
    return {{QStringLiteral("action"), action}, {QStringLiteral("x"), x}, {QStringLiteral("y"), y},
        {QStringLiteral("button"), button}};
}

Record scroll_event(int x, int y, int delta)
{
    return {{QStringLiteral("action"), QStringLiteral("scroll")}, {QStringLiteral("x"), x},
        {QStringLiteral("y"), y}, {QStringLiteral("delta"), delta}};
}

Record key_press(const QString &key)
{
    return {{QStringLiteral("action"), QStringLiteral("press")}, {QStringLiteral("key"), key}};
}

Record key_text(const QString &text)
{
    return {{QStringLiteral("action"), QStringLiteral("text")}, {QStringLiteral("text"), text}};
}

Record key_combo(const QStringList &keys)
{
    return {{QStringLiteral("action"), QStringLiteral("combo")},
        {QStringLiteral("keys"), QJsonArray::fromStringList(keys)}};
}

} // namespace session_messages
