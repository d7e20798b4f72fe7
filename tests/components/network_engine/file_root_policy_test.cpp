// Incoming file operations stay inside the transfer root whatever path a peer sends.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "components/network_engine.h"
#include "tests/components/network_engine/resolve_cases.h"

using network_engine::FileRootPolicy;

TEST(FileRootPolicy, EscapesAreRefusedAndInsidePathsResolve)
{
    QTemporaryDir tmp;
    const QString base = QDir(tmp.path()).canonicalPath();
    QDir(base).mkpath(QStringLiteral("root/docs"));
    QDir(base).mkpath(QStringLiteral("outside"));
    QFile(base + QStringLiteral("/outside/secret.txt")).open(QIODevice::WriteOnly);
    QFile(base + QStringLiteral("/root/docs/a.txt")).open(QIODevice::WriteOnly);
    QFile::link(base + QStringLiteral("/outside"), base + QStringLiteral("/root/link_out"));
    QFile::link(base + QStringLiteral("/root/docs"), base + QStringLiteral("/root/link_in"));
    QFile::link(base + QStringLiteral("/nowhere/x"), base + QStringLiteral("/root/dangling"));
    const FileRootPolicy policy(base + QStringLiteral("/root"));
    const QString root = base + QStringLiteral("/root");

    const QVector<ResolveCase> cases = {
        {QString(), root},
        {QStringLiteral("."), root},
        {QStringLiteral("/"), root},
        {QStringLiteral("docs"), root + QStringLiteral("/docs")},
        {QStringLiteral("docs/a.txt"), root + QStringLiteral("/docs/a.txt")},
        {root + QStringLiteral("/docs"), root + QStringLiteral("/docs")},
        {QStringLiteral("docs\\a.txt"), root + QStringLiteral("/docs/a.txt")},
        {QStringLiteral("docs/new folder"), root + QStringLiteral("/docs/new folder")},
        {QStringLiteral("docs/../docs/./a.txt"), root + QStringLiteral("/docs/a.txt")},
        {QStringLiteral("link_in/a.txt"), root + QStringLiteral("/docs/a.txt")},
        {QStringLiteral(".."), QString()},
        {QStringLiteral("../outside/secret.txt"), QString()},
        {QStringLiteral("docs/../../outside"), QString()},
        {QStringLiteral("..\\outside"), QString()},
        {QStringLiteral("/etc/passwd"), QString()},
        {base + QStringLiteral("/outside"), QString()},
        {base + QStringLiteral("/root_sibling"), QString()},
        {QStringLiteral("link_out"), QString()},
        {QStringLiteral("link_out/secret.txt"), QString()},
        {QStringLiteral("link_out/new.txt"), QString()},
        {QStringLiteral("dangling"), QString()},
        {QStringLiteral("missing/parent/file"), QString()},
        {QStringLiteral("docs/a") + QChar(0) + QStringLiteral("b"), QString()},
    };
    expect_resolutions(policy, cases);
}

TEST(FileRootPolicy, MissingRootIsCreated)
{
    QTemporaryDir tmp;
    const FileRootPolicy policy(tmp.filePath(QStringLiteral("a/b/Quorvel_Dosyalar")));
    EXPECT_TRUE(QFileInfo(policy.root()).isDir());
}

TEST(FileRootPolicy, RootIsPrivateToTheUser)
{
    QTemporaryDir tmp;
    const auto mode = [](const QString &path) {
        struct stat st = {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    const mode_t old_mask = ::umask(022);
    const FileRootPolicy created(tmp.filePath(QStringLiteral("yeni")));
    EXPECT_EQ(mode(created.root()), 0700);

    const QString existing = tmp.filePath(QStringLiteral("eski"));
    ASSERT_TRUE(QDir().mkdir(existing));
    ASSERT_EQ(::chmod(QFile::encodeName(existing).constData(), 0755), 0);
    const FileRootPolicy tightened(existing);
    EXPECT_EQ(mode(existing), 0700);
    ::umask(old_mask);
}
