// The agent's place on Windows: the machine's data folder, which the service's agent, running
// as the system account, shares with no user. Ordinary users may create folders under
// ProgramData; one that such a user made before the agent could stay theirs to open again, so
// the agent trusts the folder only while the system, the administrators or its own account
// own it. A new folder is made with an access list for the system and the administrators
// from the start; the identity then narrows it to the agent's own account.
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <aclapi.h>
#include <sddl.h>
#include <windows.h>

#include "app/agent/agent_place.h"

namespace {

QString env_value(const char *name)
{
    return qEnvironmentVariable(name);
}

std::wstring native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

/// The account this process runs as, or an empty buffer.
std::vector<unsigned char> own_user()
{
    std::vector<unsigned char> user;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return user;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    user.resize(size);
    if (size == 0 || !GetTokenInformation(token, TokenUser, user.data(), size, &size))
        user.clear();
    CloseHandle(token);
    return user;
}

bool is_well_known(PSID sid, WELL_KNOWN_SID_TYPE type)
{
    return IsWellKnownSid(sid, type) != FALSE;
}

bool trusted_owner(PSID owner)
{
    if (is_well_known(owner, WinLocalSystemSid)
        || is_well_known(owner, WinBuiltinAdministratorsSid))
        return true;
    const std::vector<unsigned char> user = own_user();
    return !user.empty()
        && EqualSid(owner, reinterpret_cast<const TOKEN_USER *>(user.data())->User.Sid);
}

bool create_for_system(const QString &dir)
{
    // Protected: nothing of ProgramData's own list (which lets users add files) is inherited.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
            L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", SDDL_REVISION_1, &descriptor, nullptr))
        return false;
    SECURITY_ATTRIBUTES attributes = {sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    const bool made = CreateDirectoryW(native(dir).c_str(), &attributes) != FALSE
        || GetLastError() == ERROR_ALREADY_EXISTS;
    LocalFree(descriptor);
    return made;
}

} // namespace

AgentPlace AgentPlace::for_this_system()
{
    return {machine_data_dir(env_value), QCoreApplication::applicationDirPath()};
}

bool AgentPlace::prepare(QString *error) const
{
    const QString shown = QDir::toNativeSeparators(config_dir);
    const QString parent = QFileInfo(config_dir).absolutePath();
    if (!QDir().mkpath(parent) || !create_for_system(config_dir)) {
        *error = QStringLiteral("Ajan klasörü oluşturulamadı: %1").arg(shown);
        return false;
    }
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(native(config_dir).c_str(), SE_FILE_OBJECT,
            OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr, &descriptor)
        != ERROR_SUCCESS) {
        *error = QStringLiteral("Ajan klasörünün sahibi okunamadı: %1").arg(shown);
        return false;
    }
    const bool trusted = owner && trusted_owner(owner);
    LocalFree(descriptor);
    if (!trusted) {
        *error = QStringLiteral("Ajan klasörü bu bilgisayarın sistemine ya da yöneticilerine ait "
                                "değil; bir kullanıcı tarafından oluşturulmuş olabilir. Klasörü "
                                "silip kurucuyu yeniden çalıştırın: %1")
                     .arg(shown);
        return false;
    }
    return true;
}
