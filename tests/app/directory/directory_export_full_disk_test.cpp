// A failed write of the directory backup leaves an older backup as it was. The disk is made
// full for this process by a file size limit, which Linux has.
#include <csignal>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include "app/directory/directory_export.h"

class DirectoryExportFullDiskTest : public QObject
{
    Q_OBJECT
private slots:
    void failed_write_keeps_the_old_backup();
};

void DirectoryExportFullDiskTest::failed_write_keeps_the_old_backup()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("yedek.json"));
    QVERIFY(!DirectoryExport::write(path, "eski"));
    // A full disk, for this process only (root included): writes past 64 bytes fail.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
    const std::optional<QString> error = DirectoryExport::write(path, QByteArray(1 << 20, 'x'));
    setrlimit(RLIMIT_FSIZE, &saved);
    QVERIFY(error.has_value());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("eski"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("yedek.json")});
}

QTEST_MAIN(DirectoryExportFullDiskTest)
#include "directory_export_full_disk_test.moc"
