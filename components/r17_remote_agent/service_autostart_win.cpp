// The autostart of this machine on Windows is the "Quorvel" service. The calls come from the
// setup page's buttons on the GUI thread; each is one short exchange with the service manager
// (a removal waits a few seconds at most for a running service to stop). Registering takes
// effect with the next start of the computer, as on Linux with the next session.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <windows.h>

#include "components/crypto_protocol.h"
#include "components/r17_remote_agent.h"
#include "components/r17_remote_agent/program_folder_guard.h"
#include "components/r17_remote_agent/service_autostart.h"
#include "components/r17_remote_agent/windows_service.h"

namespace r17_remote_agent {

namespace {

const char SERVICE_HOST_FILE[] = "service-host.exe";
const char AGENT_FILE[] = "R17_Remote_Agent.exe";

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString state_text(unsigned long state)
{
    switch (state) {
    case SERVICE_RUNNING:
        return QStringLiteral("çalışıyor");
    case SERVICE_STOPPED:
        return QStringLiteral("durdurulmuş");
    case SERVICE_START_PENDING:
    case SERVICE_CONTINUE_PENDING:
        return QStringLiteral("başlatılıyor");
    case SERVICE_STOP_PENDING:
        return QStringLiteral("durduruluyor");
    default:
        return QStringLiteral("duraklatılmış");
    }
}

QString rights_text(const char *what)
{
    return QStringLiteral("\"Quorvel\" hizmetini %1 için yönetici hakları gerekir: Quorvel'i "
                          "sağ tıklayıp \"Yönetici olarak çalıştır\" ile yeniden başlatın.")
        .arg(QLatin1String(what));
}

/// Why the programs of dir must not be registered, or nothing when they may be.
std::optional<QString> program_folder_problem(const QString &dir)
{
    for (const char *file : {SERVICE_HOST_FILE, AGENT_FILE}) {
        const QString path = QDir(dir).filePath(QLatin1String(file));
        if (!QFileInfo(path).isFile())
            return QStringLiteral("Otomatik başlangıç kurulamadı: %1 bulunamadı. Windows hizmeti "
                                  "ve erişim ajanı Quorvel ile aynı klasörde olmalı.")
                .arg(native(path));
    }
    const QString open = ProgramFolderGuard::first_writable_by_others(dir);
    if (!open.isEmpty())
        return QStringLiteral("Otomatik başlangıç güvenle kurulamaz: \"%1\" yönetici olmayan "
                              "kullanıcılarca değiştirilebiliyor ve hizmet sistem hesabıyla "
                              "çalışır. Quorvel'i yalnız yöneticilerin yazabildiği bir klasöre "
                              "(örneğin \"C:\\Program Files\\Quorvel\") kurup yeniden deneyin.")
            .arg(native(open));
    return std::nullopt;
}

} // namespace

QString ServiceAutostart::command_line(const QString &program_dir)
{
    // Quoted, so that a path with blanks ("C:\Program Files\...") is not cut at the first one.
    return QLatin1Char('"')
        + native(QDir(QFileInfo(program_dir).absoluteFilePath())
                     .filePath(QLatin1String(SERVICE_HOST_FILE)))
        + QLatin1Char('"');
}

std::pair<bool, QString> ServiceAutostart::status()
{
    const WindowsService::Status s = WindowsService::query();
    if (s.presence == WindowsService::Presence::Missing)
        return {false,
            QStringLiteral("Kurulu değil — Quorvel bilgisayar yeniden başladığında kendiliğinden "
                           "başlamaz.")};
    if (s.presence != WindowsService::Presence::Installed)
        return {false,
            QStringLiteral("Bilinmiyor — Windows hizmet yöneticisine sorulamadı: %1")
                .arg(crypto_protocol::system_error_text(s.error))};
    const QString now = state_text(s.state);
    if (!s.starts_automatically)
        return {true,
            QStringLiteral("Kurulu, ancak otomatik değil — \"Quorvel\" hizmeti bilgisayar "
                           "açılışında başlamaz (şu an: %1).")
                .arg(now)};
    return {true,
        QStringLiteral("Kurulu — \"Quorvel\" hizmeti bilgisayar açılışında sistem hesabıyla "
                       "kendiliğinden başlar (şu an: %1).")
            .arg(now)};
}

std::pair<bool, QString> ServiceAutostart::install(const QString &program_dir)
{
    if (const std::optional<QString> problem = program_folder_problem(program_dir))
        return {false, *problem};
    const QString line = command_line(program_dir);
    bool existed = false;
    const unsigned long error = WindowsService::register_service(line, &existed);
    if (error == ERROR_ACCESS_DENIED)
        return {false, rights_text("kurmak")};
    if (error != ERROR_SUCCESS)
        return {false,
            QStringLiteral("Otomatik başlangıç kaydı yazılamadı: %1")
                .arg(crypto_protocol::system_error_text(error))};
    const QString head = existed
        ? QStringLiteral("Otomatik başlangıç zaten kuruluydu; kayıt bu programla yenilendi.")
        : QStringLiteral("Otomatik başlangıç kuruldu: \"Quorvel\" hizmeti bilgisayar her "
                         "açıldığında sistem hesabıyla kendiliğinden başlar.");
    return {true, head + QStringLiteral("\nKayıt: ") + line};
}

std::pair<bool, QString> ServiceAutostart::uninstall()
{
    bool existed = false;
    const unsigned long error = WindowsService::remove(&existed);
    if (error == ERROR_ACCESS_DENIED)
        return {false, rights_text("kaldırmak")};
    if (error != ERROR_SUCCESS)
        return {false,
            QStringLiteral("Otomatik başlangıç kaydı silinemedi: %1")
                .arg(crypto_protocol::system_error_text(error))};
    if (!existed)
        return {true, QStringLiteral("Otomatik başlangıç zaten kurulu değildi.")};
    return {true,
        QStringLiteral("Otomatik başlangıç kaldırıldı; \"Quorvel\" hizmeti artık bilgisayar "
                       "açılışında başlamaz.")};
}

std::pair<bool, QString> check_local_autostart_status()
{
    return ServiceAutostart::status();
}

std::pair<bool, QString> install_local_autostart_service()
{
    return ServiceAutostart::install(QCoreApplication::applicationDirPath());
}

std::pair<bool, QString> uninstall_local_autostart_service()
{
    return ServiceAutostart::uninstall();
}

} // namespace r17_remote_agent
