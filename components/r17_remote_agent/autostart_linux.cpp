// This user's autostart of this program on Linux: a systemd user unit where a user systemd
// runs, else an XDG autostart entry. Only files are read and written (no service manager is
// run), so the calls return at once on the GUI thread; the unit takes effect from the next
// session on.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "components/r17_remote_agent.h"
#include "components/r17_remote_agent/autostart_entries.h"

namespace r17_remote_agent {

namespace {

const char WANTS_DIR[] = "graphical-session.target.wants";

struct AutostartFiles
{
    QString desktop_entry;
    QString unit;
    QString unit_link;
};

QString config_home()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    return xdg.isEmpty() ? QDir::home().filePath(QStringLiteral(".config")) : xdg;
}

AutostartFiles autostart_files()
{
    const QDir config(config_home());
    const QString unit_dir = config.filePath(QStringLiteral("systemd/user"));
    return {config.filePath(QStringLiteral("autostart/") + QLatin1String(AUTOSTART_DESKTOP_FILE)),
        QDir(unit_dir).filePath(QLatin1String(AUTOSTART_UNIT)),
        QDir(unit_dir).filePath(
            QLatin1String(WANTS_DIR) + QLatin1Char('/') + QLatin1String(AUTOSTART_UNIT))};
}

bool user_systemd_runs()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/systemd/private"));
}

bool unit_installed(const AutostartFiles &f)
{
    return QFileInfo::exists(f.unit) && QFileInfo(f.unit_link).isSymLink();
}

bool write_file(const QString &path, const QByteArray &text)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}

// The path with its control characters written as "\n", "\u0001", so the message shows them.
QString visible_path(const QString &path)
{
    QString out;
    for (const QChar c : path) {
        if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c.category() == QChar::Other_Control)
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

bool remove_file(const QString &path)
{
    const QFileInfo info(path);
    return (!info.exists() && !info.isSymLink()) || QFile::remove(path);
}

/// Writes the entry of one mechanism; the path written, or empty on failure.
QString write_entry(const AutostartFiles &f, bool systemd, const QByteArray &entry)
{
    if (!systemd)
        return write_file(f.desktop_entry, entry) ? f.desktop_entry : QString();
    if (!write_file(f.unit, entry) || !remove_file(f.unit_link)
        || !QDir().mkpath(QFileInfo(f.unit_link).absolutePath())
        || !QFile::link(f.unit, f.unit_link))
        return {};
    return f.unit;
}

} // namespace

std::pair<bool, QString> check_local_autostart_status()
{
    const AutostartFiles f = autostart_files();
    if (unit_installed(f))
        return {true,
            QStringLiteral("Kurulu — Quorvel oturum açılışında systemd kullanıcı servisi olarak "
                           "kendiliğinden başlar.")};
    if (QFileInfo::exists(f.desktop_entry))
        return {true,
            QStringLiteral("Kurulu — Quorvel bu kullanıcı oturum açtığında kendiliğinden başlar "
                           "(XDG otomatik başlatma).")};
    return {false,
        QStringLiteral("Kurulu değil — Quorvel bilgisayar yeniden başladığında kendiliğinden "
                       "başlamaz.")};
}

std::pair<bool, QString> install_local_autostart_service()
{
    const AutostartFiles f = autostart_files();
    const bool was_installed = check_local_autostart_status().first;
    const bool systemd = user_systemd_runs();
    const QString program = QCoreApplication::applicationFilePath();
    const std::optional<QByteArray> entry =
        systemd ? systemd_unit(program) : desktop_entry(program);
    if (!entry)
        return {false,
            QStringLiteral("Programın yolu denetim karakteri (ör. satır sonu) içeriyor; "
                           "otomatik başlangıç kaydı güvenle yazılamaz. Programı adında "
                           "böyle karakter olmayan bir klasöre taşıyıp yeniden deneyin: %1")
                .arg(visible_path(program))};
    const QString written = write_entry(f, systemd, *entry);
    if (written.isEmpty())
        return {false,
            QStringLiteral("Otomatik başlangıç kaydı yazılamadı: %1")
                .arg(systemd ? f.unit : f.desktop_entry)};
    // One mechanism only, or the agent would be started twice.
    if (systemd)
        remove_file(f.desktop_entry);
    else
        remove_file(f.unit_link) && remove_file(f.unit);
    const QString head = was_installed
        ? QStringLiteral("Otomatik başlangıç zaten kuruluydu; kayıt bu programla yenilendi.")
        : QStringLiteral("Otomatik başlangıç kuruldu: Quorvel bu kullanıcı oturum açtığında "
                         "kendiliğinden başlar.");
    return {true, head + QStringLiteral("\nKayıt: ") + written};
}

std::pair<bool, QString> uninstall_local_autostart_service()
{
    const AutostartFiles f = autostart_files();
    if (!check_local_autostart_status().first && !QFileInfo::exists(f.unit))
        return {true, QStringLiteral("Otomatik başlangıç zaten kurulu değildi.")};
    for (const QString &path : {f.unit_link, f.unit, f.desktop_entry}) {
        if (!remove_file(path))
            return {false, QStringLiteral("Otomatik başlangıç kaydı silinemedi: %1").arg(path)};
    }
    return {true,
        QStringLiteral("Otomatik başlangıç kaldırıldı; Quorvel artık oturum açılışında "
                       "kendiliğinden başlamaz.")};
}

} // namespace r17_remote_agent
