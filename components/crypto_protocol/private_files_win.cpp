// Owner-only files on Windows. Where POSIX gives a file mode 0600, the file gets a protected
// access list (nothing inherited from its folder) with one entry: full control for the
// account the program runs as. A user's program thus keeps its secrets from other users, and
// the service's agent, which runs as the system account, keeps its own to that account. The
// access list is given when a file is made, so it is never readable by others in between.
#include <cstring>
#include <vector>

#include <QDir>
#include <QFile>

#include <aclapi.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "components/crypto_protocol.h"
#include "components/crypto_protocol/atomic_file.h"

namespace crypto_protocol {

namespace {

std::wstring native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

/// The access list that grants the process's own account, and no one else, full control.
class OwnerOnlyAcl
{
public:
    /// inheritable: folders pass the entry on to the files and folders made in them.
    explicit OwnerOnlyAcl(bool inheritable)
    {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
            return;
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        m_user.resize(size);
        const bool have_user =
            size > 0 && GetTokenInformation(token, TokenUser, m_user.data(), size, &size);
        CloseHandle(token);
        if (!have_user)
            return;
        PSID sid = user_sid();
        const DWORD acl_size = DWORD(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(sid));
        m_acl.resize(acl_size);
        m_flags = inheritable ? BYTE(OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE) : BYTE(0);
        m_ok = InitializeAcl(acl(), acl_size, ACL_REVISION)
            && AddAccessAllowedAceEx(acl(), ACL_REVISION, m_flags, FILE_ALL_ACCESS, sid);
        m_ok = m_ok && InitializeSecurityDescriptor(&m_descriptor, SECURITY_DESCRIPTOR_REVISION)
            && SetSecurityDescriptorDacl(&m_descriptor, TRUE, acl(), FALSE)
            && SetSecurityDescriptorControl(&m_descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
        m_attributes = {sizeof(SECURITY_ATTRIBUTES), &m_descriptor, FALSE};
    }

    OwnerOnlyAcl(const OwnerOnlyAcl &) = delete;
    OwnerOnlyAcl &operator=(const OwnerOnlyAcl &) = delete;

    bool ok() const { return m_ok; }
    PACL acl() { return reinterpret_cast<PACL>(m_acl.data()); }
    /// For CreateFileW: the access list as the new file's own, protected from inheritance.
    SECURITY_ATTRIBUTES *attributes() { return m_ok ? &m_attributes : nullptr; }

    /// Whether dacl (with the control bits of its descriptor) is already this list, so that
    /// a folder already private is not walked again.
    bool matches(PSECURITY_DESCRIPTOR descriptor, PACL dacl) const
    {
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        if (!dacl || !GetSecurityDescriptorControl(descriptor, &control, &revision)
            || !(control & SE_DACL_PROTECTED) || dacl->AceCount != 1)
            return false;
        void *ace = nullptr;
        if (!GetAce(dacl, 0, &ace))
            return false;
        const auto *allowed = static_cast<const ACCESS_ALLOWED_ACE *>(ace);
        return allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE
            && allowed->Header.AceFlags == m_flags && allowed->Mask == FILE_ALL_ACCESS
            && EqualSid(const_cast<DWORD *>(&allowed->SidStart), user_sid());
    }

private:
    PSID user_sid() const { return reinterpret_cast<const TOKEN_USER *>(m_user.data())->User.Sid; }

    std::vector<unsigned char> m_user;
    std::vector<unsigned char> m_acl;
    BYTE m_flags = 0;
    SECURITY_DESCRIPTOR m_descriptor = {};
    SECURITY_ATTRIBUTES m_attributes = {};
    bool m_ok = false;
};

/// A QFile over a native handle; the handle is closed with it, or here when that fails.
std::unique_ptr<QFile> file_of(HANDLE handle, int crt_flags, QIODevice::OpenMode mode)
{
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), crt_flags | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    if (!file->open(fd, mode, QFileDevice::AutoCloseHandle)) {
        _close(fd);
        return nullptr;
    }
    return file;
}

constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

} // namespace

std::unique_ptr<QFile> create_private_file(const QString &path, bool *name_taken)
{
    OwnerOnlyAcl owner_only(false);
    if (name_taken)
        *name_taken = false;
    if (!owner_only.ok())
        return nullptr;
    // CREATE_NEW refuses an existing name; FILE_FLAG_OPEN_REPARSE_POINT makes a symbolic link
    // or junction planted at that name count as the name itself instead of leading elsewhere.
    const HANDLE handle =
        CreateFileW(native(path).c_str(), GENERIC_WRITE, SHARE_ALL, owner_only.attributes(),
            CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (name_taken)
            *name_taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
        return nullptr;
    }
    auto file = file_of(handle, _O_WRONLY, QIODevice::WriteOnly);
    if (!file)
        QFile::remove(path);
    return file;
}

std::unique_ptr<QFile> open_private_append(const QString &path)
{
    OwnerOnlyAcl owner_only(false);
    if (!owner_only.ok())
        return nullptr;
    // Append access only: every write lands at the end, as with O_APPEND.
    const HANDLE handle = CreateFileW(native(path).c_str(),
        FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | READ_CONTROL | WRITE_DAC | SYNCHRONIZE, SHARE_ALL,
        owner_only.attributes(), OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    // A file made by an older version, or copied in, may be readable by others.
    if (GetLastError() == ERROR_ALREADY_EXISTS)
        SetSecurityInfo(handle, SE_FILE_OBJECT,
            DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
            owner_only.acl(), nullptr);
    return file_of(handle, _O_WRONLY | _O_APPEND, QIODevice::WriteOnly | QIODevice::Append);
}

bool restrict_to_owner(const QString &path)
{
    const std::wstring name = native(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    OwnerOnlyAcl owner_only((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    if (!owner_only.ok())
        return false;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
            nullptr, &dacl, nullptr, &descriptor)
        == ERROR_SUCCESS) {
        const bool already = owner_only.matches(descriptor, dacl);
        LocalFree(descriptor);
        if (already)
            return true;
    }
    // Setting it by name also carries the new entry down to what the folder holds already.
    return SetNamedSecurityInfoW(const_cast<wchar_t *>(name.c_str()), SE_FILE_OBJECT,
               DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
               owner_only.acl(), nullptr)
        == ERROR_SUCCESS;
}

bool sync_to_disk(QFile &file)
{
    if (!file.flush())
        return false;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle);
}

bool replace_file(const QString &from, const QString &to)
{
    return MoveFileExW(native(from).c_str(), native(to).c_str(),
        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

QString owner_only_rights_text()
{
    return QStringLiteral("erişim listesinde yalnızca bu hesap");
}

} // namespace crypto_protocol
