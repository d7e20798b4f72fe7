// Agent presets applied to a fresh identity (whole, or not at all when one value is bad), and
// the service state query's contract.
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
    void preset_with_a_bad_value_is_refused_whole_data();
    void preset_with_a_bad_value_is_refused_whole();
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
    // One bad value and the good ones beside it are not applied either.
    QTest::newRow("bad ports refuse the rest")
        << QByteArray(R"({"relay_port":0,"listen_port":70000,"organization":"X"})") << "="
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

void R17RemoteAgentTest::preset_with_a_bad_value_is_refused_whole_data()
{
    QTest::addColumn<QJsonObject>("change");
    QTest::addColumn<QString>("refused_key");
    const QJsonObject verifier = crypto_protocol::password_verifier_to_json(
        crypto_protocol::make_password_verifier(QStringLiteral("uzun-parola-1")));
    auto with_iterations = [&verifier](const QJsonValue &count) {
        QJsonObject v = verifier;
        v.insert(QStringLiteral("iterations"), count);
        return QJsonObject{{"unattended_verifier", v}};
    };
    // A check of 2^31 - 1 rounds would hold a login for the better part of an hour.
    QTest::newRow("iterations far too many")
        << with_iterations(2147483647) << "unattended_verifier";
    QTest::newRow("iterations just too many")
        << with_iterations(crypto_protocol::MAX_PBKDF2_ITERATIONS + 1) << "unattended_verifier";
    QTest::newRow("iterations too few") << with_iterations(1) << "unattended_verifier";
    QTest::newRow("iterations as text")
        << with_iterations(QStringLiteral("200000")) << "unattended_verifier";
    // A lock that reads true to a person but is no JSON boolean would leave the lock off.
    QTest::newRow("lock as text") << QJsonObject{{"restrict_to_controller_key", "true"}}
                                  << "restrict_to_controller_key";
    QTest::newRow("lock as number")
        << QJsonObject{{"restrict_to_controller_key", 1}} << "restrict_to_controller_key";
    QTest::newRow("lock with a broken key")
        << QJsonObject{{"controller_pubkey_b64", "Ym96dWs="}} << "controller_pubkey_b64";
    QTest::newRow("lock without a key")
        << QJsonObject{{"controller_pubkey_b64", ""}} << "restrict_to_controller_key";
    QTest::newRow("port as text") << QJsonObject{{"listen_port", "47001"}} << "listen_port";
    QTest::newRow("two-line organisation")
        << QJsonObject{{"organization", "Acme\nrelay_host=x"}} << "organization";
}

void R17RemoteAgentTest::preset_with_a_bad_value_is_refused_whole()
{
    QFETCH(QJsonObject, change);
    QFETCH(QString, refused_key);
    QTemporaryDir dir;
    DeviceIdentity controller(dir.filePath(QStringLiteral("controller")));
    DeviceIdentity identity(dir.filePath(QStringLiteral("agent")));
    // A preset as the package builder writes it, with one value changed.
    QJsonObject preset{{"organization", "Acme"}, {"relay_port", 47000},
        {"controller_pubkey_b64", controller.public_key_b64()},
        {"restrict_to_controller_key", true},
        {"unattended_verifier",
            crypto_protocol::password_verifier_to_json(
                crypto_protocol::make_password_verifier(QStringLiteral("uzun-parola-1")))}};
    for (auto it = change.constBegin(); it != change.constEnd(); ++it)
        preset.insert(it.key(), it.value());
    const QString source = dir.filePath(QStringLiteral("pkg_preset.json"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(preset).toJson());
    file.close();

    QString error;
    QVERIFY(!r17_remote_agent::place_agent_preset(source, identity.config_dir(), &error));
    QVERIFY2(error.startsWith(QStringLiteral("Ayar dosyası reddedildi, hiçbir ayar uygulanmadı: \"")
                 + refused_key + QLatin1Char('"')),
        qPrintable(error));

    // Placed by other means, the agent refuses it the same way.
    const int relay0 = identity.relay_port();
    const QString org0 = identity.organization();
    QVERIFY(QFile::copy(
        source, QDir(identity.config_dir()).filePath(QStringLiteral("agent_preset.json"))));
    r17_remote_agent::apply_agent_preset_if_present(identity);
    QCOMPARE(identity.organization(), org0);
    QCOMPARE(identity.relay_port(), relay0);
    QVERIFY(!identity.unattended_enabled());
    QVERIFY(!identity.restrict_to_controller_key());
    QCOMPARE(identity.controller_key_b64(), QString());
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
