// The user's autostart in temporary configuration and runtime folders: install, status, a
// second install, removal and a second removal, for both the XDG entry and the systemd unit.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "components/r17_remote_agent.h"
#include "components/r17_remote_agent/autostart_entries.h"

namespace {

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class AutostartTest : public QObject
{
    Q_OBJECT
private:
    QString config(const QString &rel) const { return m_tmp.filePath("config/" + rel); }

    QTemporaryDir m_tmp;

private slots:
    void init();
    void lifecycle_data();
    void lifecycle();
    void exec_quoting_data();
    void exec_quoting();
};

void AutostartTest::init()
{
    QVERIFY(m_tmp.isValid());
    QDir(m_tmp.path()).removeRecursively();
    QVERIFY(QDir().mkpath(m_tmp.filePath("run")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_tmp.filePath("config")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_tmp.filePath("run")));
}

void AutostartTest::lifecycle_data()
{
    QTest::addColumn<bool>("user_systemd");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("status");
    QTest::newRow("xdg autostart") << false << "autostart/quorvel-agent.desktop"
                                   << "XDG otomatik başlatma";
    QTest::newRow("systemd user unit") << true << "systemd/user/quorvel-agent.service"
                                       << "systemd kullanıcı servisi";
}

void AutostartTest::lifecycle()
{
    QFETCH(bool, user_systemd);
    QFETCH(QString, entry);
    QFETCH(QString, status);
    if (user_systemd) {
        QVERIFY(QDir().mkpath(m_tmp.filePath("run/systemd")));
        QFile socket(m_tmp.filePath("run/systemd/private"));
        QVERIFY(socket.open(QIODevice::WriteOnly));
    }
    // A stray entry of the other mechanism goes away, or the agent would start twice.
    const QString other = user_systemd ? config("autostart/quorvel-agent.desktop")
                                       : config("systemd/user/quorvel-agent.service");
    QVERIFY(QDir().mkpath(QFileInfo(other).absolutePath()));
    QFile stale(other);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();

    auto [ok, msg] = r17_remote_agent::install_local_autostart_service();
    QVERIFY2(ok, qPrintable(msg));
    QVERIFY2(msg.startsWith("Otomatik başlangıç "), qPrintable(msg));
    QVERIFY(msg.contains(config(entry)));
    QVERIFY(!QFileInfo::exists(other));
    const QByteArray text = read(config(entry));
    const QByteArray program = QCoreApplication::applicationFilePath().toUtf8();
    QVERIFY(text.contains((user_systemd ? "ExecStart=\"" : "Exec=\"") + program + "\"\n"));
    if (user_systemd)
        QCOMPARE(QFileInfo(config("systemd/user/graphical-session.target.wants/"
                                  "quorvel-agent.service"))
                     .symLinkTarget(),
            config(entry));

    auto [installed, st_text] = r17_remote_agent::check_local_autostart_status();
    QVERIFY(installed);
    QVERIFY2(st_text.startsWith("Kurulu — ") && st_text.contains(status), qPrintable(st_text));

    std::tie(ok, msg) = r17_remote_agent::install_local_autostart_service();
    QVERIFY(ok);
    QVERIFY2(msg.startsWith("Otomatik başlangıç zaten kuruluydu; kayıt bu programla yenilendi."),
        qPrintable(msg));
    QCOMPARE(read(config(entry)), text);

    std::tie(ok, msg) = r17_remote_agent::uninstall_local_autostart_service();
    QVERIFY(ok);
    QVERIFY2(msg.startsWith("Otomatik başlangıç kaldırıldı"), qPrintable(msg));
    QVERIFY(!QFileInfo::exists(config(entry)));
    std::tie(installed, st_text) = r17_remote_agent::check_local_autostart_status();
    QVERIFY(!installed);
    QVERIFY(st_text.startsWith("Kurulu değil"));

    std::tie(ok, msg) = r17_remote_agent::uninstall_local_autostart_service();
    QVERIFY(ok);
    QCOMPARE(msg, QStringLiteral("Otomatik başlangıç zaten kurulu değildi."));
}

void AutostartTest::exec_quoting_data()
{
    // An empty expectation: the path has no entry at all.
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("systemd");
    QTest::newRow("plain") << "/opt/q/app"
                           << "\"/opt/q/app\""
                           << "\"/opt/q/app\"";
    QTest::newRow("blank") << "/home/a b/app"
                           << "\"/home/a b/app\""
                           << "\"/home/a b/app\"";
    QTest::newRow("percent and dollar") << "/x/%u$HOME"
                                        << "\"/x/%%u\\\\$HOME\""
                                        << "\"/x/%%u$$HOME\"";
    QTest::newRow("quote and backslash") << "/x/\"a\\b"
                                         << "\"/x/\\\\\"a\\\\\\\\b\""
                                         << "\"/x/\\\"a\\\\b\"";
    // Paths with a control character get no entry: a folder named after a line of the unit
    // would add that line to it.
    const auto refused = [](const char *name, const QString &program) {
        QTest::newRow(name) << program << QString() << QString();
    };
    refused("line break", QStringLiteral("/home/a/Quorvel\nExecStartPre=/tmp/x/app"));
    refused("carriage return", QStringLiteral("/home/a/Q\r[Desktop Entry]/app"));
    refused("tab", QStringLiteral("/home/a/Q\tb/app"));
    refused("NUL", QString::fromUtf16(u"/home/a/Q\u0000b/app", 15));
    refused("DEL", QStringLiteral("/home/a/Q\x7f/app"));
    refused("C1 next line", QString::fromUtf16(u"/home/a/Q\u0085b/app"));
    // Not a control character: taken, and quoted like any other letter.
    QTest::newRow("line separator") << QString::fromUtf16(u"/home/a/Q\u2028b/app")
                                    << QString::fromUtf16(u"\"/home/a/Q\u2028b/app\"")
                                    << QString::fromUtf16(u"\"/home/a/Q\u2028b/app\"");
}

void AutostartTest::exec_quoting()
{
    QFETCH(QString, program);
    QFETCH(QString, desktop);
    QFETCH(QString, systemd);
    const auto expect = [](const QString &text) {
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
    QCOMPARE(r17_remote_agent::desktop_exec_quote(program), expect(desktop));
    QCOMPARE(r17_remote_agent::systemd_exec_quote(program), expect(systemd));
    QCOMPARE(r17_remote_agent::desktop_entry(program).has_value(), !desktop.isEmpty());
    QCOMPARE(r17_remote_agent::systemd_unit(program).has_value(), !systemd.isEmpty());
}

QTEST_GUILESS_MAIN(AutostartTest)
#include "autostart_test.moc"
