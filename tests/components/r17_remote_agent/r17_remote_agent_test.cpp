// Agent presets applied to a fresh identity, and the service state query's contract.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "components/crypto_protocol.h"
#include "components/r17_remote_agent.h"

using crypto_protocol::DeviceIdentity;

class R17RemoteAgentTest : public QObject
{
    Q_OBJECT
private slots:
    void preset_applies_valid_fields_data();
    void preset_applies_valid_fields();
    void missing_preset_changes_nothing();
    void preset_carries_verifier_and_key_lock_data();
    void preset_carries_verifier_and_key_lock();
    void placed_preset_is_private();
    void service_state_answers_without_failing();
};

void R17RemoteAgentTest::preset_applies_valid_fields_data()
{
    QTest::addColumn<QByteArray>("preset");
    QTest::addColumn<QString>("organization");
    QTest::addColumn<QString>("relay_host");
    QTest::addColumn<int>("relay_port");
    QTest::addColumn<int>("listen_port");
    // -1 / "=" : keep the identity's own value.
    QTest::newRow("all fields") << QByteArray(R"({"organization":" Acme ","relay_host":"127.0.0.1",
        "relay_port":47000,"listen_port":47001})")
                                << "Acme"
                                << "127.0.0.1" << 47000 << 47001;
    QTest::newRow("bad ports kept out")
        << QByteArray(R"({"relay_port":0,"listen_port":70000,"organization":"X"})") << "X"
        << "=" << -1 << -1;
    QTest::newRow("fraction and text ports")
        << QByteArray(R"({"relay_port":47000.5,"listen_port":"47001"})") << "="
        << "=" << -1 << -1;
    QTest::newRow("control characters refused")
        << QByteArray("{\"organization\":\"a\\nb\",\"relay_host\":\"h\\u0007\"}") << "="
        << "=" << -1 << -1;
    QTest::newRow("not an object") << QByteArray("[1,2]") << "="
                                   << "=" << -1 << -1;
    QTest::newRow("broken json") << QByteArray("{\"relay_port\":") << "="
                                 << "=" << -1 << -1;
}

void R17RemoteAgentTest::preset_applies_valid_fields()
{
    QFETCH(QByteArray, preset);
    QFETCH(QString, organization);
    QFETCH(QString, relay_host);
    QFETCH(int, relay_port);
    QFETCH(int, listen_port);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    DeviceIdentity identity(dir.path());
    const QString org0 = identity.organization();
    const QString host0 = identity.relay_host();
    const int relay0 = identity.relay_port();
    const int listen0 = identity.listen_port();
    QFile file(QDir(dir.path()).filePath(QStringLiteral("agent_preset.json")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(preset);
    file.close();

    r17_remote_agent::apply_agent_preset_if_present(identity);

    QCOMPARE(identity.organization(), organization == QLatin1String("=") ? org0 : organization);
    QCOMPARE(identity.relay_host(), relay_host == QLatin1String("=") ? host0 : relay_host);
    QCOMPARE(identity.relay_port(), relay_port < 0 ? relay0 : relay_port);
    QCOMPARE(identity.listen_port(), listen_port < 0 ? listen0 : listen_port);
    // Applied values are stored with the identity, so the next start sees them too.
    DeviceIdentity reloaded(dir.path());
    QCOMPARE(reloaded.relay_port(), identity.relay_port());
}

void R17RemoteAgentTest::missing_preset_changes_nothing()
{
    QTemporaryDir dir;
    DeviceIdentity identity(dir.path());
    const int relay0 = identity.relay_port();
    r17_remote_agent::apply_agent_preset_if_present(identity);
    QCOMPARE(identity.relay_port(), relay0);
}

void R17RemoteAgentTest::preset_carries_verifier_and_key_lock_data()
{
    QTest::addColumn<bool>("valid_key");
    QTest::addColumn<bool>("restrict");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("key_kept");
    QTest::newRow("lock with the key") << true << true << true << true;
    QTest::newRow("key without lock") << true << false << false << true;
    // A lock with a key that is none locks every operator out rather than none.
    QTest::newRow("lock with a broken key") << false << true << true << false;
}

void R17RemoteAgentTest::preset_carries_verifier_and_key_lock()
{
    QFETCH(bool, valid_key);
    QFETCH(bool, restrict);
    QFETCH(bool, locked);
    QFETCH(bool, key_kept);
    QTemporaryDir dir;
    DeviceIdentity controller(dir.filePath(QStringLiteral("controller")));
    DeviceIdentity identity(dir.filePath(QStringLiteral("agent")));
    const crypto_protocol::PasswordVerifier verifier =
        crypto_protocol::make_password_verifier(QStringLiteral("uzun-parola-1"));
    const QString key = valid_key ? controller.public_key_b64() : QStringLiteral("Ym96dWs=");
    const QJsonObject preset{{"controller_pubkey_b64", key},
        {"restrict_to_controller_key", restrict},
        {"unattended_verifier", crypto_protocol::password_verifier_to_json(verifier)}};
    const QString path = QDir(identity.config_dir()).filePath(QStringLiteral("agent_preset.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(preset).toJson());
    file.close();

    r17_remote_agent::apply_agent_preset_if_present(identity);

    QVERIFY(identity.unattended_enabled());
    QCOMPARE(identity.unattended_verifier()->hash, verifier.hash);
    QCOMPARE(identity.unattended_verifier()->salt, verifier.salt);
    QCOMPARE(identity.restrict_to_controller_key(), locked);
    QCOMPARE(identity.controller_key_b64(), key_kept ? key : QString());
    // Applied once: a change made on this machine afterwards is not undone at the next start.
    QVERIFY(!QFileInfo::exists(path));
    DeviceIdentity reloaded(identity.config_dir());
    QCOMPARE(reloaded.restrict_to_controller_key(), locked);
    QCOMPARE(reloaded.unattended_verifier()->hash, verifier.hash);
}

void R17RemoteAgentTest::placed_preset_is_private()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("pkg_preset.json"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"organization":"Acme"})");
    file.close();
    QString error;
    const QString config = dir.filePath(QStringLiteral("cfg"));
    QVERIFY2(r17_remote_agent::place_agent_preset(source, config, &error), qPrintable(error));
    const QFileInfo placed(QDir(config).filePath(QStringLiteral("agent_preset.json")));
    QCOMPARE(placed.permissions()
            & ~QFileDevice::Permissions(QFileDevice::ReadUser | QFileDevice::WriteUser),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QVERIFY(!r17_remote_agent::place_agent_preset(dir.filePath("none.json"), config, &error));
    QVERIFY(error.startsWith(QStringLiteral("Ayar dosyası okunamadı")));
}

void R17RemoteAgentTest::service_state_answers_without_failing()
{
    // No service of ours is installed where tests run: never "running", and no failure.
    const QString state = r17_remote_agent::system_service_state();
    QVERIFY(!state.isEmpty());
    QVERIFY(state != QLatin1String("running"));
    QVERIFY(!r17_remote_agent::system_service_active());
}

QTEST_GUILESS_MAIN(R17RemoteAgentTest)
#include "r17_remote_agent_test.moc"
