// The audit log's defences: peer text that tries to forge fields or records, long and
// invisible text kept faithfully, rotation by size, reading only the end, and repeats counted.
#include <ostream>
#include <thread>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "components/network_engine.h"

using namespace network_engine;
using namespace std::chrono_literals;

void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

AuditLimits limits(qint64 max_file, int kept, qint64 max_read, std::chrono::milliseconds window)
{
    AuditLimits l;
    l.max_file_bytes = max_file;
    l.kept_files = kept;
    l.max_read_bytes = max_read;
    l.repeat_window = window;
    return l;
}

QStringList details(const AuditLogger &audit, int n = 1000)
{
    QStringList out;
    for (const QJsonObject &e : audit.read_recent(n))
        out << e.value(QStringLiteral("detail")).toString();
    return out;
}

unsigned mode_of(const QString &path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

} // namespace

TEST(AuditRecord, PeerTextCannotForgeFieldsOrRecords)
{
    struct Case
    {
        QString name;
        QString written;
    };
    const QVector<Case> cases = {
        {u("Operatör"), u("Operatör")},
        {u("x | Mod=full | kalıcı parola"), u("x \\| Mod=full \\| kalıcı parola")},
        {u("kötü\n2026-01-01 00:00:00 | INFO | sahte | kayıt"),
            u("kötü\\n2026-01-01 00:00:00 \\| INFO \\| sahte \\| kayıt")},
        {u("a\r\nb\tc"), u("a\\r\\nb\\tc")},
        {u("ters\\| bölü\\"), u("ters\\\\\\| bölü\\\\")},
        {u("gizli\xe2\x80\x8b"
           "boşluk"),
            u("gizli\\u200Bboşluk")},
        {u("ad\xe2\x80\xae"
           "exe.txt"),
            u("ad\\u202Eexe.txt")},
        {u("zil\x07"), u("zil\\u0007")},
        {u("etiket\xf3\xa0\x80\x81"), u("etiket\\U000E0001")},
        {QString(QChar(0xD800)) + u("yarım"), u("\\uD800yarım")},
        {QString(), QString()},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        AuditLogger audit(dir.path());
        audit.record(QStringLiteral("SECURITY"), QStringLiteral("Gelen oturum açıldı"),
            {{QStringLiteral("IP"), QStringLiteral("10.0.0.5")}, {QStringLiteral("Ad"), c.name},
                {QStringLiteral("Mod"), QStringLiteral("view")}});
        const QVector<QJsonObject> all = audit.read_recent(10);
        ASSERT_EQ(all.size(), 1) << c.name.toStdString();
        EXPECT_EQ(all[0].value(QStringLiteral("kind")).toString(), QStringLiteral("SECURITY"));
        EXPECT_EQ(all[0].value(QStringLiteral("title")).toString(),
            QStringLiteral("Gelen oturum açıldı"));
        const QString detail = all[0].value(QStringLiteral("detail")).toString();
        EXPECT_EQ(detail, u("IP=10.0.0.5 | Ad=") + c.written + u(" | Mod=view"))
            << c.name.toStdString();
        EXPECT_EQ(detail.split(QStringLiteral(" | ")).size(), 3) << c.name.toStdString();
    }
}

TEST(AuditRecord, LongTextEndsWithTheCountLeftOutAndNamesTheWholeByLengthAndDigest)
{
    struct Case
    {
        QString value;
        QString written;
        bool cut;
    };
    const QString a999 = QStringLiteral("a").repeated(999);
    // A command of 1,100 characters whose end is not what its start suggests.
    const QString command =
        QStringLiteral("echo tamam ").repeated(99) + QStringLiteral("; rm -rf ~/x");
    const QVector<Case> cases = {
        {QStringLiteral("ls ").repeated(1000), QStringLiteral("ls ").repeated(333) + u("l…(+2000)"),
            true},
        {a999 + QStringLiteral("b"), a999 + QStringLiteral("b"), false},
        {a999 + u("\xe2\x80\x8b") + QStringLiteral("c"), a999 + u("…(+2)"), true},
        {QStringLiteral("x").repeated(1001), QStringLiteral("x").repeated(1000) + u("…(+1)"), true},
        {command, command.left(1000) + QStringLiteral("…(+%1)").arg(command.size() - 1000), true},
    };
    QTemporaryDir dir;
    AuditLogger audit(dir.path());
    for (const Case &c : cases) {
        audit.record(QStringLiteral("SECURITY"), QStringLiteral("Uzaktan komut çalıştırıldı"),
            {{QStringLiteral("Komut"), c.value}, {QStringLiteral("Cihaz"), QStringLiteral("7")}});
        QStringList want{QStringLiteral("Komut=") + c.written};
        if (c.cut) {
            // What an auditor checks a candidate text against.
            want << QStringLiteral("Uzunluk=%1").arg(c.value.toUcs4().size())
                 << QStringLiteral("SHA-256=")
                    + QString::fromLatin1(
                        QCryptographicHash::hash(c.value.toUtf8(), QCryptographicHash::Sha256)
                            .toHex());
        }
        want << QStringLiteral("Cihaz=7");
        EXPECT_EQ(details(audit, 1).value(0), want.join(QStringLiteral(" | ")));
    }
    // A detail the caller composed keeps its separators and is escaped otherwise.
    audit.record(QStringLiteral("INFO"), QStringLiteral("Gelen bağlantı kurulamadı"),
        QStringLiteral("IP=10.0.0.5 | El sıkışma\nbitmedi"));
    EXPECT_EQ(details(audit, 1).value(0), u("IP=10.0.0.5 | El sıkışma\\nbitmedi"));
}

TEST(AuditFileBounds, RotatesAtTheCapAndKeepsOwnerOnlyFiles)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("audit.log"));
    {
        AuditLogger audit(dir.path(), limits(4096, 2, 1 << 20, 60s));
        for (int i = 0; i < 300; ++i)
            audit.record(QStringLiteral("INFO"), QStringLiteral("Kayıt"),
                QStringLiteral("sıra=%1").arg(i, 4, 10, QLatin1Char('0')));

        for (const QString &name : {log, log + u(".1"), log + u(".2")}) {
            EXPECT_LE(QFileInfo(name).size(), 4096) << name.toStdString();
            EXPECT_GT(QFileInfo(name).size(), 0) << name.toStdString();
            EXPECT_EQ(mode_of(name), 0600u) << name.toStdString();
        }
        EXPECT_FALSE(QFile::exists(log + u(".3")));

        // Newest first across the files, nothing missing in between.
        const QStringList seen = details(audit);
        ASSERT_GT(seen.size(), 100);
        ASSERT_LT(seen.size(), 300);
        for (int i = 0; i < seen.size(); ++i)
            EXPECT_EQ(seen[i], QStringLiteral("sıra=%1").arg(299 - i, 4, 10, QLatin1Char('0')));
    }
    // A log left readable by others is made owner-only at the next record.
    ::chmod(QFile::encodeName(log).constData(), 0644);
    AuditLogger(dir.path()).record(QStringLiteral("INFO"), QStringLiteral("Kayıt"), QString());
    EXPECT_EQ(mode_of(log), 0600u);
}

TEST(AuditFileBounds, ReadsOnlyTheEndOfALargeLog)
{
    QTemporaryDir dir;
    // An old, never rotated log: one huge line of junk, then whole records.
    QFile old(dir.filePath(QStringLiteral("audit.log")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(3 << 20, 'j'));
    old.write("\n");
    old.close();
    AuditLogger audit(dir.path(), limits(64 << 20, 1, 2048, 60s));
    for (int i = 0; i < 100; ++i)
        audit.record(QStringLiteral("INFO"), QStringLiteral("Kayıt"), QString::number(i));

    const QVector<QJsonObject> tail = audit.read_recent(1000);
    ASSERT_FALSE(tail.isEmpty());
    qint64 bytes = 0;
    for (int i = 0; i < tail.size(); ++i) {
        EXPECT_EQ(tail[i].value(QStringLiteral("detail")).toString(), QString::number(99 - i));
        bytes += tail[i].value(QStringLiteral("raw")).toString().toUtf8().size() + 1;
    }
    EXPECT_LE(bytes, 2048);
    EXPECT_LT(tail.size(), 100);
    EXPECT_EQ(audit.read_recent(5).size(), 5);
}

TEST(AuditRepeats, IdenticalFailuresBecomeOneRecordWithACount)
{
    QTemporaryDir dir;
    const QString failed = QStringLiteral("Gelen bağlantı kurulamadı");
    auto fail_from = [&](AuditLogger &audit, const char *ip) {
        audit.record(QStringLiteral("INFO"), failed,
            {{QStringLiteral("IP"), QString::fromLatin1(ip)},
                {QString(), QStringLiteral("Zaman aşımı")}});
    };
    {
        AuditLogger audit(dir.path());
        for (int i = 0; i < 50; ++i) {
            fail_from(audit, "10.0.0.5");
            fail_from(audit, "10.0.0.6");
        }
        audit.record(QStringLiteral("SECURITY"), QStringLiteral("Başka"), QStringLiteral("olay"));
        EXPECT_EQ(details(audit),
            QStringList({u("IP=10.0.0.6 | Zaman aşımı | Tekrar=49"),
                u("IP=10.0.0.5 | Zaman aşımı | Tekrar=49"), u("olay"),
                u("IP=10.0.0.6 | Zaman aşımı"), u("IP=10.0.0.5 | Zaman aşımı")}));
        // Counting goes on within the window; what is still counted is written at the end.
        for (int i = 0; i < 3; ++i)
            fail_from(audit, "10.0.0.5");
    }
    EXPECT_EQ(
        details(AuditLogger(dir.path()), 1).value(0), u("IP=10.0.0.5 | Zaman aşımı | Tekrar=3"));
}

TEST(AuditRepeats, AfterTheWindowTheRecordIsWrittenAgain)
{
    QTemporaryDir dir;
    AuditLogger audit(dir.path(), limits(1 << 20, 1, 1 << 20, 2000ms));
    for (int i = 0; i < 3; ++i)
        audit.record(QStringLiteral("SECURITY"), QStringLiteral("Hatalı parola"),
            QStringLiteral("IP=10.0.0.5"));
    std::this_thread::sleep_for(2200ms);
    audit.record(
        QStringLiteral("SECURITY"), QStringLiteral("Hatalı parola"), QStringLiteral("IP=10.0.0.5"));
    EXPECT_EQ(details(audit),
        QStringList({u("IP=10.0.0.5"), u("IP=10.0.0.5 | Tekrar=2"), u("IP=10.0.0.5")}));
}
