// The machine's agent folder on Windows: made for the system and the administrators only, and
// refused when somebody else owns it (an ordinary user may create folders under ProgramData
// before the agent does, and would keep the right to open it again).
#include <QDir>
#include <QTemporaryDir>

#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>
#include <windows.h>

#include "app/agent/agent_place.h"

namespace {

std::wstring native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

/// Parts of the folder's security descriptor in the system's text form, or empty.
QString descriptor_text(const QString &path, SECURITY_INFORMATION what)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(native(path).c_str(), SE_FILE_OBJECT, what, nullptr, nullptr, nullptr,
            nullptr, &descriptor)
        != ERROR_SUCCESS)
        return {};
    wchar_t *text = nullptr;
    QString result;
    if (ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor, SDDL_REVISION_1, what, &text, nullptr)) {
        result = QString::fromWCharArray(text);
        LocalFree(text);
    }
    LocalFree(descriptor);
    return result;
}

/// Makes the Users group the folder's owner; false when the system did not.
bool give_to_users(const QString &path)
{
    PSID users = nullptr;
    if (!ConvertStringSidToSidW(L"S-1-5-32-545", &users))
        return false;
    SetNamedSecurityInfoW(const_cast<wchar_t *>(native(path).c_str()), SE_FILE_OBJECT,
        OWNER_SECURITY_INFORMATION, users, nullptr, nullptr, nullptr);
    LocalFree(users);
    return descriptor_text(path, OWNER_SECURITY_INFORMATION) == QLatin1String("O:BU");
}

} // namespace

TEST(AgentPlaceWin, ANewFolderIsTheSystemsAndTheAdministratorsOnly)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const AgentPlace place{tmp.filePath(QStringLiteral("ProgramData/Quorvel")), tmp.path()};
    QString error;
    ASSERT_TRUE(place.prepare(&error)) << error.toStdString();
    // Nothing inherited from ProgramData's list, which lets users add files, and the system in
    // full control. (Windows keeps "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)"; wine keeps neither
    // the protection mark nor the group exactly, and rebuilds the rest from the file's mode.)
    const QString dacl = descriptor_text(place.config_dir, DACL_SECURITY_INFORMATION);
    EXPECT_TRUE(dacl.contains(QLatin1String("(A;OICI;FA;;;SY)"))) << dacl.toStdString();
    EXPECT_FALSE(dacl.contains(QLatin1String("ID;"))) << dacl.toStdString();
    EXPECT_FALSE(dacl.contains(QLatin1String(";;;BU)"))) << dacl.toStdString();
    EXPECT_FALSE(dacl.contains(QLatin1String(";;;WD)"))) << dacl.toStdString();
    // Again on the folder it made: still its own.
    EXPECT_TRUE(place.prepare(&error)) << error.toStdString();
}

TEST(AgentPlaceWin, AFolderSomebodyElseOwnsIsRefused)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const AgentPlace place{tmp.filePath(QStringLiteral("Quorvel")), tmp.path()};
    ASSERT_TRUE(QDir().mkpath(place.config_dir));
    if (!give_to_users(place.config_dir))
        GTEST_SKIP() << "this system does not let the test hand the folder to another owner";
    QString error;
    EXPECT_FALSE(place.prepare(&error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Ajan klasörü bu bilgisayarın sistemine ya da "
                                                "yöneticilerine ait değil")))
        << error.toStdString();
}
