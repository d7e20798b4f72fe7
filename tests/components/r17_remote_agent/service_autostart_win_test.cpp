// The autostart on Windows against the system's service manager: the "Quorvel" service is
// registered, reported and removed, and a folder others may change is never registered.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "components/r17_remote_agent.h"
#include "components/r17_remote_agent/program_folder_guard.h"
#include "components/r17_remote_agent/service_autostart.h"
#include "components/r17_remote_agent/windows_service.h"

using r17_remote_agent::ServiceAutostart;
using r17_remote_agent::WindowsService;

namespace {

class ServiceAutostartWin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A machine's own service is never touched.
        if (WindowsService::query().presence != WindowsService::Presence::Missing)
            GTEST_SKIP() << "a \"Quorvel\" service is registered on this machine already";
    }
    void TearDown() override
    {
        bool existed = false;
        if (!IsSkipped())
            WindowsService::remove(&existed);
    }
};

void put_file(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

} // namespace

TEST_F(ServiceAutostartWin, RegisteredReportedAndRemoved)
{
    QTemporaryDir dir;
    const QString line = ServiceAutostart::command_line(dir.path());
    EXPECT_EQ(line,
        QLatin1Char('"')
            + QDir::toNativeSeparators(dir.filePath(QStringLiteral("service-host.exe")))
            + QLatin1Char('"'));
    EXPECT_EQ(r17_remote_agent::system_service_state(), QStringLiteral("not installed"));
    EXPECT_FALSE(r17_remote_agent::check_local_autostart_status().first);

    bool existed = true;
    ASSERT_EQ(WindowsService::register_service(line, &existed), 0u);
    EXPECT_FALSE(existed);
    const WindowsService::Status s = WindowsService::query();
    EXPECT_EQ(s.presence, WindowsService::Presence::Installed);
    EXPECT_TRUE(s.starts_automatically);
    EXPECT_EQ(s.command_line, line);
    EXPECT_EQ(s.account, QStringLiteral("LocalSystem"));
    EXPECT_EQ(r17_remote_agent::system_service_state(), QStringLiteral("stopped"));
    EXPECT_FALSE(r17_remote_agent::system_service_active());
    const auto [installed, text] = r17_remote_agent::check_local_autostart_status();
    EXPECT_TRUE(installed);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Kurulu — "))) << text.toStdString();

    // A second registration points the service at the programs again.
    ASSERT_EQ(WindowsService::register_service(line, &existed), 0u);
    EXPECT_TRUE(existed);

    const auto [removed, message] = r17_remote_agent::uninstall_local_autostart_service();
    EXPECT_TRUE(removed);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Otomatik başlangıç kaldırıldı")));
    EXPECT_EQ(r17_remote_agent::system_service_state(), QStringLiteral("not installed"));
    EXPECT_TRUE(r17_remote_agent::check_local_autostart_status().second.startsWith(
        QStringLiteral("Kurulu değil")));
    EXPECT_EQ(r17_remote_agent::uninstall_local_autostart_service(),
        std::make_pair(true, QStringLiteral("Otomatik başlangıç zaten kurulu değildi.")));
}

TEST_F(ServiceAutostartWin, FolderWithoutTheProgramsOrOpenToOthersIsRefused)
{
    // A temporary folder is the user's own, so the user could swap the programs that the
    // system account would run.
    QTemporaryDir dir;
    put_file(dir.filePath(QStringLiteral("service-host.exe")));
    const auto [ok_missing, missing] = ServiceAutostart::install(dir.path());
    EXPECT_FALSE(ok_missing);
    EXPECT_TRUE(missing.contains(QStringLiteral("R17_Remote_Agent.exe bulunamadı")))
        << missing.toStdString();

    put_file(dir.filePath(QStringLiteral("R17_Remote_Agent.exe")));
    EXPECT_FALSE(
        r17_remote_agent::ProgramFolderGuard::first_writable_by_others(dir.path()).isEmpty());
    const auto [ok_open, open] = ServiceAutostart::install(dir.path());
    EXPECT_FALSE(ok_open);
    EXPECT_TRUE(open.contains(QStringLiteral("güvenle kurulamaz"))) << open.toStdString();
    EXPECT_EQ(WindowsService::query().presence, WindowsService::Presence::Missing);
}
