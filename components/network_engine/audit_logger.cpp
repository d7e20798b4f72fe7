#include <algorithm>
#include <vector>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QMutex>
#include <QMutexLocker>

#include "components/network_engine.h"
#include "components/network_engine/audit_file.h"
#include "components/network_engine/audit_text.h"

namespace network_engine {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int KIND_CHARS = 16;
constexpr int TITLE_CHARS = 200;
constexpr int DETAIL_CHARS = 2000;
constexpr int VALUE_CHARS = 1000;
// Distinct records whose repeats are being counted; a flood of distinct ones settles the
// oldest count early rather than growing.
constexpr int MAX_COUNTED = 64;

// One lock for every logger of the process: host, relay and GUI threads append to one file.
QMutex &log_mutex()
{
    static QMutex m;
    return m;
}

QString separator()
{
    return QString::fromLatin1(AUDIT_SEPARATOR);
}

QString now_text()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A value written only in part is followed by its whole length (in code points) and the
// SHA-256 of its UTF-8 text, so that an auditor can still tell exactly what it was.
QString fields_text(const QVector<AuditField> &fields)
{
    QStringList parts;
    for (const AuditField &f : fields) {
        bool cut = false;
        const QString value = audit_escape(f.value, AuditEscape::Separators, VALUE_CHARS, &cut);
        parts << (f.key.isEmpty() ? value
                                  : audit_escape(f.key, AuditEscape::Separators, KIND_CHARS)
                    + QLatin1Char('=') + value);
        if (cut) {
            parts << QStringLiteral("Uzunluk=%1").arg(f.value.toUcs4().size())
                  << QStringLiteral("SHA-256=")
                    + QString::fromLatin1(
                        QCryptographicHash::hash(f.value.toUtf8(), QCryptographicHash::Sha256)
                            .toHex());
        }
    }
    return parts.join(separator());
}

} // namespace

struct AuditLogger::State
{
    struct Counted
    {
        QString body; // the record without its time
        Clock::time_point first;
        QString last_time;
        int count = 0;
    };

    AuditLimits limits;
    AuditFile file;
    // In the order first written, so that counts are written in that order too.
    std::vector<Counted> counted;

    State(const QString &path, const AuditLimits &l)
        : limits(l)
        , file(path, l.max_file_bytes, l.kept_files)
    {
    }

    void add(const QString &body);
    void write(const QString &time, const QString &body) const;
    void write_count(Counted &c) const;
    void settle_ended(Clock::time_point now);
    void write_pending_counts();
};

void AuditLogger::State::write(const QString &time, const QString &body) const
{
    file.append((time + separator() + body).toUtf8());
}

void AuditLogger::State::write_count(Counted &c) const
{
    if (c.count > 0)
        write(c.last_time, c.body + separator() + QStringLiteral("Tekrar=%1").arg(c.count));
    c.count = 0;
}

void AuditLogger::State::settle_ended(Clock::time_point now)
{
    auto ended = [&](const Counted &c) {
        return now - c.first >= limits.repeat_window;
    };
    for (Counted &c : counted) {
        if (ended(c))
            write_count(c);
    }
    counted.erase(std::remove_if(counted.begin(), counted.end(), ended), counted.end());
}

void AuditLogger::State::add(const QString &body)
{
    const QString time = now_text();
    if (limits.repeat_window <= std::chrono::milliseconds(0)) {
        write(time, body);
        return;
    }
    const Clock::time_point now = Clock::now();
    settle_ended(now);
    for (Counted &c : counted) {
        if (c.body == body) {
            ++c.count;
            c.last_time = time;
            return;
        }
    }
    if (counted.size() >= MAX_COUNTED) {
        write_count(counted.front());
        counted.erase(counted.begin());
    }
    write(time, body);
    counted.push_back(Counted{body, now, QString(), 0});
}

void AuditLogger::State::write_pending_counts()
{
    for (Counted &c : counted)
        write_count(c);
}

AuditLogger::AuditLogger(const QString &config_dir, const AuditLimits &limits)
    : m_state(
        std::make_unique<State>(QDir(config_dir).filePath(QStringLiteral("audit.log")), limits))
{
    QDir().mkpath(config_dir);
}

AuditLogger::~AuditLogger()
{
    QMutexLocker lock(&log_mutex());
    m_state->write_pending_counts();
}

void AuditLogger::record(const QString &kind, const QString &title, const QString &detail)
{
    const QString body = audit_escape(kind, AuditEscape::Separators, KIND_CHARS) + separator()
        + audit_escape(title, AuditEscape::Separators, TITLE_CHARS) + separator()
        + audit_escape(detail, AuditEscape::KeepSeparators, DETAIL_CHARS);
    QMutexLocker lock(&log_mutex());
    m_state->add(body);
}

void AuditLogger::record(
    const QString &kind, const QString &title, const QVector<AuditField> &fields)
{
    const QString body = audit_escape(kind, AuditEscape::Separators, KIND_CHARS) + separator()
        + audit_escape(title, AuditEscape::Separators, TITLE_CHARS) + separator()
        + fields_text(fields);
    QMutexLocker lock(&log_mutex());
    m_state->add(body);
}

QVector<QJsonObject> AuditLogger::read_recent(int n) const
{
    QVector<QJsonObject> out;
    if (n <= 0)
        return out;
    QStringList lines;
    {
        QMutexLocker lock(&log_mutex());
        // Counts so far are part of what the reader is shown.
        m_state->write_pending_counts();
        lines = m_state->file.read_newest(n, m_state->limits.max_read_bytes);
    }
    for (const QString &line : lines)
        out.append(parse_audit_line(line));
    return out;
}

} // namespace network_engine
