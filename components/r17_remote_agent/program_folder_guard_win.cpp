#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <aclapi.h>
#include <sddl.h>
#include <windows.h>

#include "components/r17_remote_agent/program_folder_guard.h"

namespace r17_remote_agent {

namespace {

// The installer service that owns the system's own program folders.
const wchar_t TRUSTED_INSTALLER[] =
    L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

// Rights that let their holder change a program or put another in its place.
constexpr ACCESS_MASK CHANGE_CONTENT = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD
    | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
// Rights on a folder above that let their holder move the program folder away.
constexpr ACCESS_MASK REPLACE_CHILD =
    FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_ALL;

class TrustedAccounts
{
public:
    TrustedAccounts() { ConvertStringSidToSidW(TRUSTED_INSTALLER, &m_installer); }
    ~TrustedAccounts() { LocalFree(m_installer); }
    TrustedAccounts(const TrustedAccounts &) = delete;
    TrustedAccounts &operator=(const TrustedAccounts &) = delete;

    bool contains(PSID sid) const
    {
        // CREATOR OWNER stands for whoever creates a file below; it is the owner that counts.
        return IsWellKnownSid(sid, WinLocalSystemSid)
            || IsWellKnownSid(sid, WinBuiltinAdministratorsSid)
            || IsWellKnownSid(sid, WinCreatorOwnerSid)
            || (m_installer && EqualSid(sid, m_installer));
    }

private:
    PSID m_installer = nullptr;
};

/// Whether an account outside the trusted ones owns path or is allowed one of rights on it.
/// Denying entries are not weighed: an allowed right counts even where a denial might hide it.
bool others_may(const TrustedAccounts &trusted, const QString &path, ACCESS_MASK rights)
{
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    PSID owner = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT,
            OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner, nullptr, &dacl, nullptr,
            &descriptor)
        != ERROR_SUCCESS)
        return true;
    // The owner may always rewrite the access list; no list at all lets everyone in.
    bool open = !owner || !trusted.contains(owner) || !dacl;
    for (DWORD i = 0; !open && i < dacl->AceCount; ++i) {
        void *ace = nullptr;
        if (!GetAce(dacl, i, &ace))
            continue;
        const auto *allowed = static_cast<const ACCESS_ALLOWED_ACE *>(ace);
        if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE
            || (allowed->Header.AceFlags & INHERIT_ONLY_ACE))
            continue;
        open =
            (allowed->Mask & rights) && !trusted.contains(const_cast<DWORD *>(&allowed->SidStart));
    }
    LocalFree(descriptor);
    return open;
}

} // namespace

QString ProgramFolderGuard::first_writable_by_others(const QString &folder)
{
    const TrustedAccounts trusted;
    const QString root = QFileInfo(folder).absoluteFilePath();
    if (others_may(trusted, root, CHANGE_CONTENT))
        return root;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (others_may(trusted, path, CHANGE_CONTENT))
            return path;
    }
    QDir above(root);
    while (above.cdUp()) {
        if (others_may(trusted, above.absolutePath(), REPLACE_CHILD))
            return above.absolutePath();
    }
    return {};
}

} // namespace r17_remote_agent
