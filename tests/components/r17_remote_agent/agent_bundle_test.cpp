// Agent packages as the far machine gets them: built into a temporary folder, unpacked with
// unzip, and read back.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include "components/crypto_protocol.h"
#include "components/r17_remote_agent.h"

using r17_remote_agent::AgentBundleRequest;
using r17_remote_agent::AgentBundleResult;

namespace {

const char START_PASSWORD[] = "Gizli-Baslangic-42";

bool write_file(const QString &path, const QByteArray &bytes, bool executable)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    return true;
}

QJsonObject read_json(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

/// Every file under dir, path relative to dir -> bytes.
QMap<QString, QByteArray> read_tree(const QString &dir)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(dir).relativeFilePath(file.fileName()), file.readAll());
    }
    return files;
}

unsigned unix_mode(const QString &path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777u : ~0u;
}

} // namespace

class AgentBundleTest : public QObject
{
    Q_OBJECT
private:
    AgentBundleRequest request() const;
    QString unzip(const QString &zip_path);

    QTemporaryDir m_tmp;
    QString m_programs;
    QString m_identity_key;

private slots:
    void initTestCase();
    void package_unpacks_with_installers_and_preset();
    void relay_host_of_this_machine_dropped_data();
    void relay_host_of_this_machine_dropped();
    void refused_requests_leave_nothing_data();
    void refused_requests_leave_nothing();
    void without_password_no_verifier();
    void deployed_windows_folder_goes_along();
};

void AgentBundleTest::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    // A stand-in agent program with a font beside it, and the Windows programs' folder.
    m_programs = m_tmp.filePath(QStringLiteral("programs"));
    QVERIFY(QDir().mkpath(m_programs));
    QVERIFY(write_file(m_programs + QStringLiteral("/app"), "#!/bin/sh\nexit 0\n", true));
    QVERIFY(write_file(m_programs + QStringLiteral("/Roboto-Bold.ttf"), "font", false));
    QVERIFY(write_file(m_programs + QStringLiteral("/service-host.exe"), "MZ host", true));
    crypto_protocol::DeviceIdentity controller(m_tmp.filePath(QStringLiteral("controller")));
    m_identity_key = controller.public_key_b64();
}

AgentBundleRequest AgentBundleTest::request() const
{
    AgentBundleRequest r;
    r.output_dir = m_tmp.filePath(QStringLiteral("out/agent_packages"));
    r.unattended_password = QString::fromLatin1(START_PASSWORD);
    r.organization = QStringLiteral("Acme Bakım");
    r.relay_host = QStringLiteral("relay.acme.example");
    r.relay_port = 47101;
    r.listen_port = 47100;
    r.controller_pubkey_b64 = m_identity_key;
    r.restrict_to_controller_key = true;
    r.agent_program = m_programs + QStringLiteral("/app");
    r.windows_programs_dir = m_programs;
    return r;
}

QString AgentBundleTest::unzip(const QString &zip_path)
{
    const QString dest = m_tmp.filePath(QFileInfo(zip_path).completeBaseName() + "_unzipped");
    QProcess proc;
    proc.start(
        QStringLiteral("unzip"), {QStringLiteral("-q"), zip_path, QStringLiteral("-d"), dest});
    if (!proc.waitForFinished(20000) || proc.exitCode() != 0)
        return {};
    return dest;
}

void AgentBundleTest::package_unpacks_with_installers_and_preset()
{
    const AgentBundleResult res = r17_remote_agent::build_remote_agent_bundle(request());
    QVERIFY2(res.ok, qPrintable(res.error));
    QCOMPARE(res.zip_path, res.folder + QStringLiteral(".zip"));
    QCOMPARE(res.preset.value("organization").toString(), QStringLiteral("Acme Bakım"));
    QCOMPARE(res.preset.value("relay_host").toString(), QStringLiteral("relay.acme.example"));
    QCOMPARE(res.preset.value("relay_port").toInt(), 47101);
    // Private to the user: the packages folder and the package folder.
    QCOMPARE(unix_mode(request().output_dir), 0700u);
    QCOMPARE(unix_mode(res.folder), 0700u);
    QCOMPARE(unix_mode(res.zip_path), 0600u);
    QCOMPARE(unix_mode(res.folder + QStringLiteral("/agent_preset.json")), 0600u);

    const QString unpacked = unzip(res.zip_path);
    QVERIFY(!unpacked.isEmpty());
    const QString root = unpacked + QLatin1Char('/') + QFileInfo(res.folder).fileName();
    const QStringList expected = {QStringLiteral("Windows_Karsi_Taraf_Kurulum_ve_Baslat.bat"),
        QStringLiteral("Linux_Karsi_Taraf_Kurulum_ve_Baslat.sh"),
        QStringLiteral("macOS_Karsi_Taraf_Kurulum.command"), QStringLiteral("agent_preset.json"),
        QStringLiteral("linux/quorvel"), QStringLiteral("linux/Roboto-Bold.ttf"),
        QStringLiteral("windows/service-host.exe")};
    for (const QString &name : expected)
        QVERIFY2(QFileInfo::exists(root + QLatin1Char('/') + name), qPrintable(name));
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("/windows/R17_Remote_Agent.exe")));
    // The unpacked installers and the agent keep their executable bit.
    for (const char *name : {"Linux_Karsi_Taraf_Kurulum_ve_Baslat.sh", "linux/quorvel",
             "macOS_Karsi_Taraf_Kurulum.command"})
        QVERIFY2(QFileInfo(root + QLatin1Char('/') + QLatin1String(name)).isExecutable(), name);
    QVERIFY(read_tree(root).value("Windows_Karsi_Taraf_Kurulum_ve_Baslat.bat").contains("\r\n"));

    const QJsonObject preset = read_json(root + QStringLiteral("/agent_preset.json"));
    QCOMPARE(preset.value("organization").toString(), QStringLiteral("Acme Bakım"));
    QCOMPARE(preset.value("relay_host").toString(), QStringLiteral("relay.acme.example"));
    QCOMPARE(preset.value("relay_port").toInt(), 47101);
    QCOMPARE(preset.value("listen_port").toInt(), 47100);
    QCOMPARE(preset.value("controller_pubkey_b64").toString(), m_identity_key);
    QCOMPARE(preset.value("restrict_to_controller_key").toBool(), true);
    QVERIFY(crypto_protocol::password_verifier_from_json(preset.value("unattended_verifier")));

    // The start password is in no byte of the archive, the package folder or the unpacked tree.
    const QByteArray secret(START_PASSWORD);
    QMap<QString, QByteArray> all = read_tree(res.folder);
    QFile zip(res.zip_path);
    QVERIFY(zip.open(QIODevice::ReadOnly));
    all.insert(QStringLiteral("zip"), zip.readAll());
    const QMap<QString, QByteArray> unzipped = read_tree(unpacked);
    for (auto it = unzipped.cbegin(); it != unzipped.cend(); ++it)
        all.insert(QStringLiteral("unzipped/") + it.key(), it.value());
    QVERIFY(all.size() > expected.size());
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        QVERIFY2(!it.value().contains(secret), qPrintable(it.key()));
        QVERIFY2(!it.value().contains(secret.toBase64()), qPrintable(it.key()));
    }
}

void AgentBundleTest::relay_host_of_this_machine_dropped_data()
{
    QTest::addColumn<QString>("relay_host");
    QTest::addColumn<QString>("written");
    QTest::newRow("127.0.0.1") << "127.0.0.1"
                               << "";
    QTest::newRow("other loopback") << "127.8.9.10"
                                    << "";
    QTest::newRow("localhost") << " LocalHost "
                               << "";
    QTest::newRow("ipv6 loopback") << "::1"
                                   << "";
    QTest::newRow("bracketed ipv6") << "[::1]"
                                    << "";
    QTest::newRow("any address") << "0.0.0.0"
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("lan address kept") << " 10.77.0.2 "
                                      << "10.77.0.2";
    QTest::newRow("name kept") << "relay.example.org"
                               << "relay.example.org";
}

void AgentBundleTest::relay_host_of_this_machine_dropped()
{
    QFETCH(QString, relay_host);
    QFETCH(QString, written);
    AgentBundleRequest r = request();
    r.relay_host = relay_host;
    const AgentBundleResult res = r17_remote_agent::build_remote_agent_bundle(r);
    QVERIFY2(res.ok, qPrintable(res.error));
    QCOMPARE(res.preset.value("relay_host").toString(), written);
    const QJsonObject preset = read_json(res.folder + QStringLiteral("/agent_preset.json"));
    QCOMPARE(preset.value("relay_host").toString(), written);
    QCOMPARE(preset.value("relay_port").toInt(), r.relay_port);
}

void AgentBundleTest::refused_requests_leave_nothing_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("error_part");
    QTest::newRow("relay port 0") << "relay_port" << 0 << "Röle sunucu portu geçersiz: 0";
    QTest::newRow("relay port 65536") << "relay_port" << 65536 << "Röle sunucu portu geçersiz";
    QTest::newRow("listen port -1") << "listen_port" << -1 << "Dinleme portu geçersiz: -1";
    QTest::newRow("listen port 70000") << "listen_port" << 70000 << "1 ile 65535 arasında";
    QTest::newRow("short password") << "password" << 7 << "en az 8 karakter";
    QTest::newRow("lock without key") << "key" << 0 << "geçerli bir Ed25519";
    QTest::newRow("no agent program") << "program" << 0 << "Ajan programı bulunamadı";
    QTest::newRow("empty organization") << "organization" << 0 << "Kurum / grup adı";
}

void AgentBundleTest::refused_requests_leave_nothing()
{
    QFETCH(QString, field);
    QFETCH(int, value);
    QFETCH(QString, error_part);
    AgentBundleRequest r = request();
    r.output_dir = m_tmp.filePath(QStringLiteral("refused/") + QTest::currentDataTag());
    if (field == QLatin1String("relay_port"))
        r.relay_port = value;
    else if (field == QLatin1String("listen_port"))
        r.listen_port = value;
    else if (field == QLatin1String("password"))
        r.unattended_password = QString(value, QLatin1Char('x'));
    else if (field == QLatin1String("key"))
        r.controller_pubkey_b64 = QStringLiteral("bm90IGEga2V5");
    else if (field == QLatin1String("program"))
        r.agent_program = m_tmp.filePath(QStringLiteral("missing/app"));
    else
        r.organization = QStringLiteral("  ");
    const AgentBundleResult res = r17_remote_agent::build_remote_agent_bundle(r);
    QVERIFY(!res.ok);
    QVERIFY2(res.error.contains(error_part), qPrintable(res.error));
    QVERIFY(res.zip_path.isEmpty() && res.folder.isEmpty());
    QVERIFY(QDir(r.output_dir).isEmpty());
}

void AgentBundleTest::without_password_no_verifier()
{
    // Without a start password the far machine makes its own; the lock may be off.
    AgentBundleRequest r = request();
    r.unattended_password.clear();
    r.restrict_to_controller_key = false;
    const AgentBundleResult first = r17_remote_agent::build_remote_agent_bundle(r);
    const AgentBundleResult second = r17_remote_agent::build_remote_agent_bundle(r);
    QVERIFY(first.ok && second.ok);
    QVERIFY(first.folder != second.folder);
    const QJsonObject preset = read_json(first.folder + QStringLiteral("/agent_preset.json"));
    QVERIFY(!preset.contains("unattended_verifier"));
    QCOMPARE(preset.value("restrict_to_controller_key").toBool(true), false);
    QCOMPARE(preset.value("controller_pubkey_b64").toString(), m_identity_key);
}

void AgentBundleTest::deployed_windows_folder_goes_along()
{
    // A build's deployed folder: the programs with what they load, and what the agent does not
    // need (the window program, other files, an empty folder).
    const QString deployed = m_tmp.filePath(QStringLiteral("deployed"));
    for (const char *dir : {"platforms", "translations", "empty"})
        QVERIFY(QDir().mkpath(deployed + QLatin1Char('/') + QLatin1String(dir)));
    const QMap<QString, QByteArray> files = {{"service-host.exe", "MZ host"},
        {"R17_Remote_Agent.exe", "MZ agent"}, {"Qt5Core.dll", "MZ core"},
        {"libsodium-23.dll", "MZ sodium"}, {"Roboto-Bold.ttf", "font"},
        {"platforms/qwindows.dll", "MZ platform"}, {"translations/qtbase_tr.qm", "catalogue"},
        {"app.exe", "MZ window"}, {"notes.txt", "not packaged"}};
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        QVERIFY(write_file(deployed + QLatin1Char('/') + it.key(), it.value(), false));
    AgentBundleRequest r = request();
    r.windows_programs_dir = deployed;
    const AgentBundleResult res = r17_remote_agent::build_remote_agent_bundle(r);
    QVERIFY2(res.ok, qPrintable(res.error));

    const QString unpacked = unzip(res.zip_path);
    QVERIFY(!unpacked.isEmpty());
    const QString windows =
        unpacked + QLatin1Char('/') + QFileInfo(res.folder).fileName() + QStringLiteral("/windows");
    QMap<QString, QByteArray> expected = files;
    expected.remove(QStringLiteral("app.exe"));
    expected.remove(QStringLiteral("notes.txt"));
    QCOMPARE(read_tree(windows), expected);
    QVERIFY(!QFileInfo::exists(windows + QStringLiteral("/empty")));
}

QTEST_GUILESS_MAIN(AgentBundleTest)
#include "agent_bundle_test.moc"
