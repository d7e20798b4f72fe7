// The audit log, text clipping for display and the reachability probe.
#include <thread>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "components/network_engine.h"
#include "components/socket_platform.h"

using namespace network_engine;

TEST(AuditLog, NewestFirstWithRawLinesAndNoForgedRecords)
{
    QTemporaryDir dir;
    AuditLogger audit(dir.path());
    audit.record(QStringLiteral("INFO"), QStringLiteral("Başlangıç"), QStringLiteral("ilk"));
    audit.record(QStringLiteral("SECURITY"), QStringLiteral("Giriş reddedildi"),
        QStringLiteral("ad=kötü\n2026-01-01 00:00:00 | INFO | sahte | kayıt"));
    const QVector<QJsonObject> recent = audit.read_recent(120);
    ASSERT_EQ(recent.size(), 2);
    EXPECT_EQ(recent[0].value(QStringLiteral("kind")).toString(), QStringLiteral("SECURITY"));
    EXPECT_EQ(
        recent[0].value(QStringLiteral("title")).toString(), QStringLiteral("Giriş reddedildi"));
    EXPECT_FALSE(recent[0].value(QStringLiteral("raw")).toString().contains(QLatin1Char('\n')));
    EXPECT_EQ(recent[1].value(QStringLiteral("detail")).toString(), QStringLiteral("ilk"));
    EXPECT_EQ(audit.read_recent(1).size(), 1);
}

TEST(AuditLog, OnlyItsOwnerMayReadOrWriteTheFile)
{
    QTemporaryDir dir;
    AuditLogger audit(dir.path());
    audit.record(QStringLiteral("INFO"), QStringLiteral("Başlangıç"), QStringLiteral("ilk"));
    struct stat st
    {
    };
    ASSERT_EQ(
        ::stat(QFile::encodeName(dir.filePath(QStringLiteral("audit.log"))).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(AuditLog, ConcurrentWritersKeepWholeLines)
{
    QTemporaryDir dir;
    AuditLogger a(dir.path());
    AuditLogger b(dir.path());
    auto writer = [](AuditLogger &log, const QString &who) {
        for (int i = 0; i < 200; ++i)
            log.record(QStringLiteral("INFO"), who, QString::number(i).repeated(20));
    };
    std::thread t1(writer, std::ref(a), QStringLiteral("bir"));
    std::thread t2(writer, std::ref(b), QStringLiteral("iki"));
    writer(a, QStringLiteral("üç"));
    t1.join();
    t2.join();
    const QVector<QJsonObject> all = a.read_recent(1000);
    ASSERT_EQ(all.size(), 600);
    for (const QJsonObject &e : all)
        EXPECT_TRUE(e.contains(QStringLiteral("detail")))
            << e.value(QStringLiteral("raw")).toString().toStdString();
}

TEST(AuditLog, MissingFileReadsEmpty)
{
    QTemporaryDir dir;
    EXPECT_TRUE(AuditLogger(dir.filePath(QStringLiteral("yeni"))).read_recent(120).isEmpty());
}

TEST(CleanText, OneLineWithoutControlsAndClipped)
{
    struct Case
    {
        QString in;
        int n;
        QString out;
    };
    const QVector<Case> cases = {
        {QStringLiteral("Röle kaydı reddedildi"), 80, QStringLiteral("Röle kaydı reddedildi")},
        {QStringLiteral("a\r\nb\tc"), 80, QStringLiteral("a b c")},
        {QStringLiteral("  çok   boşluk  "), 80, QStringLiteral("çok boşluk")},
        {QString::fromUtf8("ad\xe2\x80\xae"
                           "txt.exe"),
            80, QStringLiteral("adtxt.exe")},
        {QStringLiteral("x").repeated(100), 80, QStringLiteral("x").repeated(80)},
        {QString::fromUtf8("\xf0\x9f\x98\x80").repeated(5), 3,
            QString::fromUtf8("\xf0\x9f\x98\x80").repeated(3)},
        {QString(QChar(0x07)) + QStringLiteral("zil"), 80, QStringLiteral("zil")},
        {QString(), 80, QString()},
        {QStringLiteral("abc"), 0, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(clean_text(c.in, c.n), c.out) << c.in.toStdString();
}

TEST(Probe, OpenClosedAndInvalidTargets)
{
    socket_platform::UniqueSocket server =
        socket_platform::listen_tcp4(QStringLiteral("127.0.0.1"), 0, 4);
    ASSERT_TRUE(server);
    const int port = socket_platform::local_port(server.get());

    EXPECT_TRUE(probe_device_online(QStringLiteral("127.0.0.1"), port));
    server.reset();
    EXPECT_FALSE(probe_device_online(QStringLiteral("127.0.0.1"), port));
    EXPECT_FALSE(probe_device_online(QString(), port));
    EXPECT_FALSE(probe_device_online(QStringLiteral("127.0.0.1"), 0));
    EXPECT_FALSE(probe_device_online(QStringLiteral("127.0.0.1"), 70000));
    EXPECT_FALSE(probe_device_online(QStringLiteral("not a host name"), 80));
}
