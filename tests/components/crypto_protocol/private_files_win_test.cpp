// Owner-only files on Windows: replaced in one step, created only under a new name, and
// guarded by an access list that names this account alone.
#include <memory>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>
#include <windows.h>

#include "components/crypto_protocol.h"
#include "components/crypto_protocol/atomic_file.h"

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

std::wstring native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

/// The access list of path in SDDL form, with the protection flag.
QString dacl_text(const QString &path)
{
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(native(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
            nullptr, nullptr, &dacl, nullptr, &descriptor)
        != ERROR_SUCCESS)
        return {};
    wchar_t *text = nullptr;
    ConvertSecurityDescriptorToStringSecurityDescriptorW(
        descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr);
    const QString out = QString::fromWCharArray(text);
    LocalFree(text);
    LocalFree(descriptor);
    return out;
}

QString own_sid()
{
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    unsigned char buffer[256];
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, buffer, sizeof(buffer), &size);
    CloseHandle(token);
    wchar_t *text = nullptr;
    ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer)->User.Sid, &text);
    const QString out = QString::fromWCharArray(text);
    LocalFree(text);
    return out;
}

/// Whether the file system under dir keeps the access lists it is given.
bool keeps_access_lists(const QString &dir)
{
    const QString probe = dir + QStringLiteral("/acl_probe");
    QFile(probe).open(QIODevice::WriteOnly);
    PSECURITY_DESCRIPTOR wanted = nullptr;
    ConvertStringSecurityDescriptorToSecurityDescriptorW(
        L"D:P(A;;FR;;;WD)", SDDL_REVISION_1, &wanted, nullptr);
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(wanted, &present, &dacl, &defaulted);
    SetNamedSecurityInfoW(const_cast<wchar_t *>(native(probe).c_str()), SE_FILE_OBJECT,
        DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl,
        nullptr);
    LocalFree(wanted);
    return dacl_text(probe) == QLatin1String("D:P(A;;FR;;;WD)");
}

} // namespace

TEST(PrivateFilesWin, WritingReplacesAnExistingFileInOneStep)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ayarlar.json"));
    crypto_protocol::write_private_file(path, "eski içerik, uzun olan");
    crypto_protocol::write_private_file(path, "yeni");
    EXPECT_EQ(contents(path), QByteArray("yeni"));
    // No temporary file stays beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("ayarlar.json")});

    // The rotation of the audit log moves a file onto an older one the same way.
    const QString newer = dir.filePath(QStringLiteral("audit.log"));
    const QString older = dir.filePath(QStringLiteral("audit.log.1"));
    crypto_protocol::write_private_file(newer, "ikinci");
    crypto_protocol::write_private_file(older, "birinci");
    ASSERT_TRUE(crypto_protocol::replace_file(newer, older));
    EXPECT_EQ(contents(older), QByteArray("ikinci"));
    EXPECT_FALSE(QFile::exists(newer));
}

TEST(PrivateFilesWin, ExclusiveCreationRefusesATakenName)
{
    QTemporaryDir dir;
    const QString taken = dir.filePath(QStringLiteral(".parça.part"));
    crypto_protocol::write_private_file(taken, "önceki");
    bool name_taken = false;
    EXPECT_EQ(crypto_protocol::create_private_file(taken, &name_taken), nullptr);
    EXPECT_TRUE(name_taken);
    EXPECT_EQ(contents(taken), QByteArray("önceki"));

    // A link planted at the name is the name itself: its target is neither made nor opened.
    const QString link = dir.filePath(QStringLiteral("link.part"));
    const QString target = dir.filePath(QStringLiteral("hedef.txt"));
    // Where links can be made at all (wine reports success and makes none).
    const bool linked = CreateSymbolicLinkW(native(link).c_str(), native(target).c_str(),
                            SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)
        && GetFileAttributesW(native(link).c_str()) != INVALID_FILE_ATTRIBUTES;
    if (linked) {
        EXPECT_EQ(crypto_protocol::create_private_file(link, &name_taken), nullptr);
        EXPECT_TRUE(name_taken);
        EXPECT_FALSE(QFile::exists(target));
    }

    const QString fresh = dir.filePath(QStringLiteral(".yeni.part"));
    const std::unique_ptr<QFile> file = crypto_protocol::create_private_file(fresh, &name_taken);
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(name_taken);
    EXPECT_EQ(file->write("parça"), qint64(QByteArray("parça").size()));
    EXPECT_TRUE(crypto_protocol::sync_to_disk(*file));
}

TEST(PrivateFilesWin, AppendingKeepsWhatIsThere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("audit.log"));
    for (const char *line : {"bir\n", "iki\n"}) {
        const std::unique_ptr<QFile> file = crypto_protocol::open_private_append(path);
        ASSERT_NE(file, nullptr);
        EXPECT_TRUE(file->write(line) == qint64(qstrlen(line)) && file->flush());
    }
    EXPECT_EQ(contents(path), QByteArray("bir\niki\n"));
}

TEST(PrivateFilesWin, AccessListNamesThisAccountAlone)
{
    QTemporaryDir dir;
    if (!keeps_access_lists(dir.path()))
        GTEST_SKIP() << "this file system does not keep access lists";
    const QString sid = own_sid();
    const QString folder = dir.filePath(QStringLiteral("gizli"));
    crypto_protocol::ensure_private_dir(folder);
    EXPECT_EQ(dacl_text(folder), QStringLiteral("D:P(A;OICI;FA;;;%1)").arg(sid));
    const QString file = folder + QStringLiteral("/kimlik.json");
    crypto_protocol::write_private_file(file, "{}");
    EXPECT_EQ(dacl_text(file), QStringLiteral("D:P(A;;FA;;;%1)").arg(sid));

    const QString open_file = dir.filePath(QStringLiteral("herkese_acik.log"));
    QFile(open_file).open(QIODevice::WriteOnly);
    EXPECT_TRUE(crypto_protocol::open_private_append(open_file));
    EXPECT_EQ(dacl_text(open_file), QStringLiteral("D:P(A;;FA;;;%1)").arg(sid));
}
