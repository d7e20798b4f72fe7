// session_messages - the records of an outgoing session: reading them from a payload, the
// defaults and limits the reading side applies, and the shapes this application sends.
#pragma once

#include <stdexcept>

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

namespace session_messages {

/// The one value type of every record: wire payloads, worker signals and canvas events. It is
/// passed by value (implicitly shared, copied on write), also across threads.
using Record = QJsonObject;

/// Longest clipboard text either side sends or applies, in code points.
inline constexpr int CLIPBOARD_MAX_CHARS = 65536;

inline const QString CLIENT_CLOSED_REASON = QStringLiteral("İstemci oturumu kapattı.");
inline const QString PEER_CLOSED_REASON = QStringLiteral("Karşı taraf bağlantıyı kapattı.");
inline const QString CONNECTION_ENDED_PREFIX = QStringLiteral("Bağlantı sonlandı: ");
inline const QString UNATTENDED_DEFAULT_ERROR = QStringLiteral("İşlem başarısız.");
inline const QString UNATTENDED_DEFAULT_MESSAGE =
    QStringLiteral("Ayarlar karşı makinede kaydedildi.");

/// A payload that is not the record its message type promises. what() is UTF-8 text.
class MalformedRecord : public std::runtime_error
{
public:
    explicit MalformedRecord(const QString &message);
};

/// Makes Record and QImage known to queued connections. Safe to call any number of times.
void register_metatypes();

/// Strict UTF-8, then JSON, then an object. Throws MalformedRecord with the parser's wording.
Record parse_record(const QByteArray &payload);

/// The text under key; fallback when the key is absent or null. Throws MalformedRecord when
/// the value is of another JSON type.
QString text_or(const Record &record, const QString &key, const QString &fallback);

/// The first CLIPBOARD_MAX_CHARS code points of text (a surrogate pair is one code point).
QString clip_to_code_points(const QString &text, int max_chars = CLIPBOARD_MAX_CHARS);

struct SystemInfo
{
    QString hostname;
    QString username;
    QString os_name;
    QString arch;
    double cpu_percent = 0;
    double ram_percent = 0;
    double ram_total_gb = 0;
    double disk_percent = 0;
    QString uptime;
    QString first_ip; ///< "-" when the list is missing or empty
    QVector<int> monitors; ///< the `index` of every monitor record, in order
    QString video_encoder; ///< empty when the host names none
};

struct FileEntry
{
    QString name;
    QString path;
    bool is_dir = false;
    qint64 size = 0;
};

struct FileResponse
{
    QString op;
    bool ok = false;
    QString path;
    QVector<FileEntry> entries;
};

struct CommandResponse
{
    QString op;
    QString output;
};

struct UnattendedSetupResponse
{
    bool ok = false;
    QString error;
    QString device_name;
    QString message;
};

// Readers of what the host sends: every missing or mistyped key reads as its default, since
// these records only feed the display.
SystemInfo read_system_info(const Record &record);
/// The index of one entry of "monitors": 0 to 65535 (frame headers carry 16 bits), 0 when it
/// is missing or anything else.
int read_monitor_index(const QJsonValue &monitor);
FileResponse read_file_response(const Record &record);
CommandResponse read_command_response(const Record &record);
/// requested_name stands in for a missing device_name (the caller passes the peer's name when
/// no name was asked for).
UnattendedSetupResponse read_unattended_response(
    const Record &record, const QString &requested_name);
/// The received clipboard text, cut to the limit; empty when missing.
QString read_clipboard_text(const Record &record);

// The shapes this application sends.
Record keyframe_request();
Record codec_offer();
Record video_settings(
    int quality, double scale_factor, int fps, int monitor_index, const QString &codec);
Record disconnect_notice();
Record chat_message(const QString &sender, const QString &text, const QString &time);
Record command_request(const QString &command);
Record file_request(const QString &op, const QString &path);
Record unattended_setup_request(const QString &device_name, const QString &password);
Record clipboard_text(const QString &text);
Record mouse_event(const QString &action, int x, int y, const QString &button);
Record scroll_event(int x, int y, int delta);
Record key_press(const QString &key);
Record key_text(const QString &text);
Record key_combo(const QStringList &keys);

} // namespace session_messages
