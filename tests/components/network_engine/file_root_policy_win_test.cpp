// On Windows a peer's path never reaches another machine, a device or a file's hidden stream,
// and ordinary Windows paths inside the root still resolve.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "components/network_engine.h"
#include "tests/components/network_engine/resolve_cases.h"

using network_engine::FileRootPolicy;

TEST(FileRootPolicyWin, SharesDevicesAndStreamsAreRefused)
{
    QTemporaryDir tmp;
    const FileRootPolicy policy(tmp.filePath(QStringLiteral("Quorvel_Dosyalar")));
    const QString root = policy.root();
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("belgeler")));
    QFile(root + QStringLiteral("/belgeler/rapor.txt")).open(QIODevice::WriteOnly);

    const QString native_root = QDir::toNativeSeparators(root);
    const QVector<ResolveCase> cases = {
        {QStringLiteral("belgeler\\rapor.txt"), root + QStringLiteral("/belgeler/rapor.txt")},
        {native_root + QStringLiteral("\\belgeler"), root + QStringLiteral("/belgeler")},
        {QStringLiteral("belgeler/yeni.txt"), root + QStringLiteral("/belgeler/yeni.txt")},
        {QStringLiteral("belgeler/console.txt"), root + QStringLiteral("/belgeler/console.txt")},
        {QStringLiteral("\\\\sunucu\\paylasim\\dosya.txt"), QString()},
        {QStringLiteral("//sunucu/paylasim"), QString()},
        {QStringLiteral("\\\\?\\") + native_root + QStringLiteral("\\belgeler"), QString()},
        {QStringLiteral("\\\\.\\PhysicalDrive0"), QString()},
        {QStringLiteral("belgeler\\CON"), QString()},
        {QStringLiteral("nul.txt"), QString()},
        {QStringLiteral("belgeler/com1.log"), QString()},
        {QStringLiteral("belgeler/Lpt9 .txt"), QString()},
        {QStringLiteral("belgeler\\rapor.txt:gizli"), QString()},
        {QStringLiteral("D:belge.txt"), QString()},
        {QStringLiteral("C:\\Windows\\win.ini"), QString()},
    };
    expect_resolutions(policy, cases);
}
