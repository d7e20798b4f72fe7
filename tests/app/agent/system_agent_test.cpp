// The access agent on the real host server (loopback): it takes the preset an installer handed
// over, serves the controller the package names and nobody else, records the refusals, leaves
// its status for the installer, holds its place against a second agent, and comes back after
// a restart with everything it had.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtTest>

#include "app/agent/system_agent.h"
#include "app/shell/engine_service_factory.h"
#include "components/crypto_protocol.h"
#include "components/network_engine.h"

using crypto_protocol::DeviceIdentity;
using crypto_protocol::ErrorReason;

namespace {

const char START_PASSWORD[] = "baslangic-parolasi-7";
const char LOCK_REFUSED[] = "Anahtar kilidi: yönetici olmayan cihaz reddedildi";

int free_port()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

QByteArray read_file(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class SystemAgentTest : public QObject
{
    Q_OBJECT
private:
    /// A new place (its folders made) and a preset handed over in it.
    AgentPlace new_place(const QString &name, const QJsonObject &preset);
    QJsonObject package_preset() const;
    /// How the agent answers a login of `who` with the password; Other when it admits it.
    ErrorReason login_as(DeviceIdentity &who, int port, const QString &password);
    QString status_of(const AgentPlace &place) const;
    QString audit_of(const AgentPlace &place) const;

    QTemporaryDir m_tmp;
    std::unique_ptr<DeviceIdentity> m_controller;
    std::unique_ptr<DeviceIdentity> m_third;
    EngineServiceFactory m_factory;

private slots:
    void initTestCase();
    void serves_the_controller_of_the_handed_over_preset();
    void one_agent_per_place_and_a_restart_keeps_everything();
    void a_refused_preset_is_reported_and_changes_nothing();
    void an_unusable_place_is_reported();
};

void SystemAgentTest::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    qputenv("HOME", m_tmp.filePath(QStringLiteral("home")).toUtf8());
    qputenv("QUORVEL_HOST_BIND", "127.0.0.1");
    if (qEnvironmentVariableIsEmpty("QUORVEL_LAN_BROADCAST"))
        qputenv("QUORVEL_LAN_BROADCAST", "127.255.255.255");
    m_controller = std::make_unique<DeviceIdentity>(m_tmp.filePath(QStringLiteral("controller")));
    m_third = std::make_unique<DeviceIdentity>(m_tmp.filePath(QStringLiteral("third")));
}

QJsonObject SystemAgentTest::package_preset() const
{
    return {{"organization", QStringLiteral("Acme Bakım")}, {"listen_port", free_port()},
        {"unattended_verifier",
            crypto_protocol::password_verifier_to_json(
                crypto_protocol::make_password_verifier(QLatin1String(START_PASSWORD)))},
        {"controller_pubkey_b64", m_controller->public_key_b64()},
        {"restrict_to_controller_key", true}};
}

AgentPlace SystemAgentTest::new_place(const QString &name, const QJsonObject &preset)
{
    const AgentPlace place{m_tmp.filePath(name + QStringLiteral("/config")),
        m_tmp.filePath(name + QStringLiteral("/program"))};
    QDir().mkpath(place.handover_dir);
    if (!preset.isEmpty())
        write_file(QDir(place.handover_dir).filePath(QStringLiteral("agent_preset.json")),
            QJsonDocument(preset).toJson());
    return place;
}

ErrorReason SystemAgentTest::login_as(DeviceIdentity &who, int port, const QString &password)
{
    network_engine::ConnectRequest r;
    r.identity = &who;
    r.target_input = QStringLiteral("127.0.0.1:%1").arg(port);
    r.password = password;
    r.requested_mode = QStringLiteral("full");
    r.trust_callback = [](const QString &, const QString &) {
        return true;
    };
    try {
        const crypto_protocol::ChannelPtr channel = network_engine::connect_to_remote_device(r);
        const bool full = channel->session_mode() == QLatin1String("full");
        channel->close();
        return full ? ErrorReason::Other : ErrorReason::WrongPassword;
    } catch (const crypto_protocol::SecurityError &e) {
        return e.reason();
    }
}

QString SystemAgentTest::status_of(const AgentPlace &place) const
{
    return QString::fromUtf8(
        read_file(QDir(place.handover_dir).filePath(QLatin1String(AGENT_STATUS_FILE))));
}

QString SystemAgentTest::audit_of(const AgentPlace &place) const
{
    return QString::fromUtf8(
        read_file(QDir(place.config_dir).filePath(QStringLiteral("audit.log"))));
}

void SystemAgentTest::serves_the_controller_of_the_handed_over_preset()
{
    const QJsonObject preset = package_preset();
    const AgentPlace place = new_place(QStringLiteral("served"), preset);
    SystemAgent agent(m_factory, place);
    QVERIFY2(agent.start(), qPrintable(agent.error()));
    QVERIFY(!QFile::exists(QDir(place.handover_dir).filePath(QStringLiteral("agent_preset.json"))));
    const int port = agent.bound_port();
    QCOMPARE(port, preset.value("listen_port").toInt());
    DeviceIdentity *identity = agent.identity();
    QCOMPARE(identity->config_dir(), QDir(place.config_dir).absolutePath());

    // What the installer reads out: the settings, the port, this machine beside its controller.
    const QString controller_id = crypto_protocol::format_device_id(m_controller->device_id());
    const QStringList expected{QStringLiteral("Kurum / Grup: Acme Bakım"),
        QStringLiteral("Anahtar kilidi: AKTİF — yalnız yönetici cihaz %1 bağlanabilir")
            .arg(controller_id),
        QStringLiteral("Dinleme portu: %1").arg(port),
        QStringLiteral("Yönetici cihaz ID: ") + controller_id,
        QStringLiteral("Cihaz ID: ") + crypto_protocol::format_device_id(identity->device_id()),
        QStringLiteral("Parmak izi: ") + identity->fingerprint()};
    QCOMPARE(agent.status_lines(), expected);
    QCOMPARE(status_of(place), expected.join(QLatin1Char('\n')) + QLatin1Char('\n'));

    QCOMPARE(login_as(*m_controller, port, QLatin1String(START_PASSWORD)), ErrorReason::Other);
    QCOMPARE(login_as(*m_controller, port, QStringLiteral("yanlis-parola-1")),
        ErrorReason::WrongPassword);
    QCOMPARE(login_as(*m_third, port, QLatin1String(START_PASSWORD)),
        ErrorReason::ControllerKeyRequired);
    // The server thread records the refusal after it has answered.
    QTRY_VERIFY(audit_of(place).contains(QString::fromUtf8(LOCK_REFUSED)));
    const QString audit = audit_of(place);
    QVERIFY(audit.contains(QStringLiteral("Erişim Ajanı Başlatıldı")));
    // The start password itself is nowhere in the agent's place.
    QVERIFY(!audit.contains(QLatin1String(START_PASSWORD)));
    QVERIFY(!read_file(QDir(place.config_dir).filePath(QStringLiteral("device_identity.json")))
                 .contains(START_PASSWORD));
}

void SystemAgentTest::one_agent_per_place_and_a_restart_keeps_everything()
{
    const AgentPlace place = new_place(QStringLiteral("restarted"), package_preset());
    auto first = std::make_unique<SystemAgent>(m_factory, place);
    QVERIFY2(first->start(), qPrintable(first->error()));
    const QString device_id = first->identity()->device_id();
    const int port = first->bound_port();
    const QString status = status_of(place);

    SystemAgent second(m_factory, place);
    QVERIFY(!second.start());
    QVERIFY(second.already_running());
    QCOMPARE(
        second.error(), QStringLiteral("Bu bilgisayarda başka bir Quorvel ajanı zaten çalışıyor."));
    QCOMPARE(second.bound_port(), 0);
    QVERIFY(!second.identity());
    // The first agent's status is the one that stands.
    QCOMPARE(status_of(place), status);
    QCOMPARE(login_as(*m_controller, port, QLatin1String(START_PASSWORD)), ErrorReason::Other);

    // Restarted, the agent is the same machine on the same port, with the package's settings.
    first.reset();
    SystemAgent restarted(m_factory, place);
    QVERIFY2(restarted.start(), qPrintable(restarted.error()));
    QCOMPARE(restarted.identity()->device_id(), device_id);
    QCOMPARE(restarted.bound_port(), port);
    QCOMPARE(restarted.identity()->organization(), QStringLiteral("Acme Bakım"));
    QCOMPARE(login_as(*m_controller, port, QLatin1String(START_PASSWORD)), ErrorReason::Other);
    QCOMPARE(login_as(*m_third, port, QLatin1String(START_PASSWORD)),
        ErrorReason::ControllerKeyRequired);
    QCOMPARE(audit_of(place).count(QStringLiteral("Erişim Ajanı Başlatıldı")), 2);
}

void SystemAgentTest::a_refused_preset_is_reported_and_changes_nothing()
{
    const AgentPlace place = new_place(QStringLiteral("refused"), package_preset());
    int port = 0;
    {
        SystemAgent agent(m_factory, place);
        QVERIFY2(agent.start(), qPrintable(agent.error()));
        port = agent.bound_port();
    }
    // A second package whose lock is no JSON boolean: taken whole or not at all.
    QJsonObject bad = package_preset();
    bad.insert("organization", QStringLiteral("Başka Kurum"));
    bad.insert("restrict_to_controller_key", QStringLiteral("evet"));
    write_file(QDir(place.handover_dir).filePath(QStringLiteral("agent_preset.json")),
        QJsonDocument(bad).toJson());

    SystemAgent agent(m_factory, place);
    QVERIFY2(agent.start(), qPrintable(agent.error()));
    QVERIFY(agent.preset_refusal().has_value());
    QVERIFY(!QFile::exists(QDir(place.handover_dir).filePath(QStringLiteral("agent_preset.json"))));
    QCOMPARE(agent.identity()->organization(), QStringLiteral("Acme Bakım"));
    QVERIFY(agent.identity()->restrict_to_controller_key());
    const QString status = status_of(place);
    QVERIFY2(status.startsWith(QStringLiteral("HATA: Ayar dosyası reddedildi, hiçbir ayar "
                                              "uygulanmadı: \"restrict_to_controller_key\"")),
        qPrintable(status));
    QVERIFY(status.contains(QStringLiteral("Dinleme portu: %1").arg(port)));
    QVERIFY(audit_of(place).contains(QStringLiteral("Ajan Ayar Dosyası Reddedildi")));
    QCOMPARE(login_as(*m_controller, port, QLatin1String(START_PASSWORD)), ErrorReason::Other);
}

void SystemAgentTest::an_unusable_place_is_reported()
{
    // A file where the agent's folder should be.
    const QString blocker = m_tmp.filePath(QStringLiteral("blocked"));
    QVERIFY(write_file(blocker, "dosya"));
    const AgentPlace place{
        blocker + QStringLiteral("/config"), m_tmp.filePath(QStringLiteral("blocked_program"))};
    QDir().mkpath(place.handover_dir);
    SystemAgent agent(m_factory, place);
    QVERIFY(!agent.start());
    QVERIFY(!agent.already_running());
    QCOMPARE(agent.bound_port(), 0);
    QCOMPARE(status_of(place),
        QStringLiteral("HATA: Ajan klasörü oluşturulamadı: %1\n")
            .arg(QDir::toNativeSeparators(place.config_dir)));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    SystemAgentTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "system_agent_test.moc"
