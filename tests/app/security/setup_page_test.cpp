// Page 4 on a recording hub and a scripted agent-tools fake: what the page shows when built,
// the autostart handlers' order of status line and box, and every rule of the package
// handler, from the password check to the summary and its audit record.
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include "app/foundation/runtime_error_hook.h"
#include "app/security/agent_tools.h"
#include "app/security/setup_page.h"
#include "app/shell/relay_service.h"
#include "components/crypto_protocol.h"
#include "tests/support/fake_hub.h"
#include "tests/support/modal_answerer.h"

using r17_remote_agent::AgentBundleRequest;
using r17_remote_agent::AgentBundleResult;

namespace {

class FixedRelay : public RelayService
{
public:
    int start() override { return 47101; }
    void stop() override { }
    bool running() const override { return true; }
    int port() const override { return 47101; }
};

class SetupHub : public FakeHub
{
public:
    RelayService &relay_server() override { return relay; }
    int bound_port() const override { return 47100; }
    int web_port() const override { return 47180; }

    FixedRelay relay;
};

struct ToolsScript
{
    std::pair<bool, QString> status{false, QStringLiteral("kurulu değil")};
    std::pair<bool, QString> install{true, QStringLiteral("kuruldu")};
    std::pair<bool, QString> uninstall{true, QStringLiteral("kaldırıldı")};
    /// Status after an action.
    QString status_after = QStringLiteral("yeni durum");
    AgentBundleResult bundle;
    QVector<AgentBundleRequest> requests;
    QStringList calls;
};

class FakeAgentTools : public AgentTools
{
public:
    explicit FakeAgentTools(ToolsScript &script)
        : m(script)
    {
    }
    std::pair<bool, QString> check_local_autostart_status() override
    {
        m.calls << QStringLiteral("status");
        return m.calls.size() == 1 ? m.status : std::pair{m.status.first, m.status_after};
    }
    std::pair<bool, QString> install_local_autostart_service() override
    {
        m.calls << QStringLiteral("install");
        return m.install;
    }
    std::pair<bool, QString> uninstall_local_autostart_service() override
    {
        m.calls << QStringLiteral("uninstall");
        return m.uninstall;
    }
    AgentBundleResult build_remote_agent_bundle(const AgentBundleRequest &request) override
    {
        m.requests << request;
        return m.bundle;
    }

private:
    ToolsScript &m;
};

AgentBundleResult built(const QString &relay_host = QString())
{
    AgentBundleResult r;
    r.ok = true;
    r.zip_path = QStringLiteral("/paket/Quorvel_Ajan_Paketi_1.zip");
    r.folder = QStringLiteral("/paket/Quorvel_Ajan_Paketi_1");
    // What the package carries may differ from what was asked.
    r.preset = QJsonObject{
        {"organization", "Yazılan Kurum"}, {"relay_host", relay_host}, {"relay_port", 47999}};
    return r;
}

QString golden_summary(const QString &lock_line, const QString &relay_line)
{
    return QStringLiteral("✔ KARŞI TARAF SÜREKLİ ERİŞİM PAKETİ BAŞARIYLA OLUŞTURULDU!\n"
                          "━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━━\n"
                          "• ZIP Arşivi   : /paket/Quorvel_Ajan_Paketi_1.zip\n"
                          "• Açık Klasör  : /paket/Quorvel_Ajan_Paketi_1\n"
                          "• Kurum / Grup : Yazılan Kurum\n"
                          "• Röle Sunucu  : ")
        + relay_line + QStringLiteral("\n• Yönetici Ed25519 Kilidi: ") + lock_line
        + QStringLiteral("\n"
                         "\n"
                         "Karşı bilgisayara bu ZIP dosyasını gönderip:\n"
                         "  ▸ Windows'ta: 'Windows_Karsi_Taraf_Kurulum_ve_Baslat.bat'\n"
                         "  ▸ Linux'ta  : './Linux_Karsi_Taraf_Kurulum_ve_Baslat.sh'\n"
                         "kurucusunu çalıştırın. Kurulumdan sonra gözetimsiz erişim ayarını ve "
                         "bağlantı durumunu doğrulayın.\n"
                         "macOS için yerel derleme ayrıca gereklidir.");
}

} // namespace

class SetupPageTest : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<SetupPage> make_page(SetupHub &hub, ToolsScript &script);

    QTemporaryDir m_home;

private slots:
    void initTestCase();
    void page_shows_identity_values_and_hides_the_rest();
    void autostart_actions_data();
    void autostart_actions();
    void package_request_data();
    void package_request();
    void package_refused_before_building_data();
    void package_refused_before_building();
    void package_failure_shown_data();
    void package_failure_shown();
    void package_summary_and_audit_data();
    void package_summary_and_audit();
};

void SetupPageTest::initTestCase()
{
    // The handler-error log goes to the home folder: this test's own.
    QVERIFY(m_home.isValid());
    qputenv("HOME", QFile::encodeName(m_home.path()));
}

std::unique_ptr<SetupPage> SetupPageTest::make_page(SetupHub &hub, ToolsScript &script)
{
    auto page =
        std::make_unique<SetupPage>(hub, &hub.window, std::make_unique<FakeAgentTools>(script));
    hub.window.setCentralWidget(page.get());
    hub.window.show();
    return page;
}

void SetupPageTest::page_shows_identity_values_and_hides_the_rest()
{
    SetupHub hub;
    hub.identity().set_organization(QString());
    hub.identity().set_relay_host(QStringLiteral("merkez.example"));
    hub.identity().set_relay_port(47201);
    ToolsScript script;
    script.status = {true, QStringLiteral("42")};
    auto page = make_page(hub, script);
    const SetupPageUi &ui = page->ui();
    QCOMPARE(script.calls, QStringList{"status"});
    QCOMPARE(ui.lbl_autostart_status->text(),
        QStringLiteral("● Sistem Başlangıç (Autostart) Durumu: 42"));
    QCOMPARE(ui.inp_pkg_org->text(), QString());
    QCOMPARE(ui.inp_pkg_relay->text(), QStringLiteral("merkez.example:47201"));
    QCOMPARE(ui.inp_pkg_port->text(), QStringLiteral("47100"));
    QCOMPARE(ui.inp_pkg_pwd->echoMode(), QLineEdit::Password);
    QVERIFY(!ui.chk_pkg_lock_key->isChecked());
    QCOMPARE(ui.chk_enable_web_gateway->text(),
        QStringLiteral("Yerel HTML5 Web Konsolunu Etkinleştir (127.0.0.1:47180)"));
    QVERIFY(ui.lbl_web_status->text().contains(QLatin1String("http://127.0.0.1:47180 adresinde")));
    QCOMPARE(page->responsive_rows(), QVector<QBoxLayout *>{ui.setup_cards_layout});
    // In both directions of the card row: the carried fields and the web card never show.
    for (auto direction : {QBoxLayout::LeftToRight, QBoxLayout::TopToBottom}) {
        ui.setup_cards_layout->setDirection(direction);
        hub.window.resize(direction == QBoxLayout::LeftToRight ? 1400 : 500, 900);
        QTest::qWait(20);
        QVERIFY(ui.btn_build_pkg->isVisible());
        QVERIFY(ui.btn_uninst_srv->isVisible());
        QVERIFY(!ui.inp_pkg_relay->isVisible());
        QVERIFY(!ui.inp_pkg_port->isVisible());
        QVERIFY(!ui.web_box->isVisible());
        QVERIFY(!ui.chk_enable_web_gateway->isVisible());
    }
}

void SetupPageTest::autostart_actions_data()
{
    QTest::addColumn<bool>("install");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("title");
    QTest::newRow("install ok") << true << true << "Servis Kuruldu";
    QTest::newRow("install failed") << true << false << "Servis Hatası";
    QTest::newRow("removal ok") << false << true << "Servis Kaldırıldı";
    QTest::newRow("removal failed") << false << false << "Servis Hatası";
}

void SetupPageTest::autostart_actions()
{
    QFETCH(bool, install);
    QFETCH(bool, ok);
    QFETCH(QString, title);
    SetupHub hub;
    ToolsScript script;
    script.install = {ok, QStringLiteral("kurulum iletisi <b>aynen</b>")};
    script.uninstall = {ok, QStringLiteral("kaldırma iletisi")};
    // The installed flag plays no part.
    script.status = {!ok, QStringLiteral("ilk")};
    auto page = make_page(hub, script);
    ModalAnswerer answerer;
    QString status_while_box;
    answerer.on_box = [&](QMessageBox *) {
        status_while_box = page->ui().lbl_autostart_status->text();
    };
    QTest::mouseClick(
        install ? page->ui().btn_inst_srv : page->ui().btn_uninst_srv, Qt::LeftButton);
    QCOMPARE(script.calls, (QStringList{"status", install ? "install" : "uninstall", "status"}));
    QCOMPARE(answerer.titles(), QStringList{title});
    QCOMPARE(answerer.boxes[0].text, install ? script.install.second : script.uninstall.second);
    QCOMPARE(answerer.boxes[0].format, Qt::PlainText);
    QCOMPARE(status_while_box, QStringLiteral("● Sistem Başlangıç (Autostart) Durumu: yeni durum"));
}

void SetupPageTest::package_request_data()
{
    QTest::addColumn<QString>("pwd");
    QTest::addColumn<QString>("org");
    QTest::addColumn<QString>("relay");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("want_pwd");
    QTest::addColumn<QString>("want_org");
    QTest::addColumn<QString>("want_host");
    QTest::addColumn<int>("want_relay_port");
    QTest::addColumn<int>("want_listen_port");
    QTest::newRow("empty password, defaults") << ""
                                              << "  "
                                              << ""
                                              << ""
                                              << ""
                                              << "Quorvel Müşterileri"
                                              << "127.0.0.1" << 47101 << 47100;
    QTest::newRow("exactly eight, trimmed") << "  abcdefgh "
                                            << " Acme "
                                            << "relay.example"
                                            << " 5000 "
                                            << "abcdefgh"
                                            << "Acme"
                                            << "relay.example" << 47101 << 5000;
    QTest::newRow("host with empty port") << ""
                                          << "A"
                                          << "relay.example:"
                                          << ""
                                          << ""
                                          << "A"
                                          << "relay.example" << 47101 << 47100;
    QTest::newRow("port only") << ""
                               << "A"
                               << " :7000 "
                               << ""
                               << ""
                               << "A"
                               << "" << 7000 << 47100;
    QTest::newRow("split at the last colon") << ""
                                             << "A"
                                             << "a:b:7000"
                                             << ""
                                             << ""
                                             << "A"
                                             << "a:b" << 7000 << 47100;
    QTest::newRow("out of range passed on") << ""
                                            << "A"
                                            << "h:70000"
                                            << "0"
                                            << ""
                                            << "A"
                                            << "h" << 70000 << 0;
}

void SetupPageTest::package_request()
{
    QFETCH(QString, pwd);
    QFETCH(QString, org);
    QFETCH(QString, relay);
    QFETCH(QString, port);
    SetupHub hub;
    ToolsScript script;
    script.bundle = built();
    auto page = make_page(hub, script);
    const SetupPageUi &ui = page->ui();
    ui.inp_pkg_pwd->setText(pwd);
    ui.inp_pkg_org->setText(org);
    ui.inp_pkg_relay->setText(relay);
    ui.inp_pkg_port->setText(port);
    ModalAnswerer answerer;
    QTest::mouseClick(ui.btn_build_pkg, Qt::LeftButton);
    QCOMPARE(answerer.titles(), QStringList());
    QCOMPARE(script.requests.size(), 1);
    const AgentBundleRequest &r = script.requests[0];
    QTEST(r.unattended_password, "want_pwd");
    QTEST(r.organization, "want_org");
    QTEST(r.relay_host, "want_host");
    QTEST(r.relay_port, "want_relay_port");
    QTEST(r.listen_port, "want_listen_port");
    QVERIFY(r.output_dir.endsWith(QLatin1String("/agent_packages")));
    // The key goes along whether or not the lock is ticked.
    QCOMPARE(r.controller_pubkey_b64, hub.identity().public_key_b64());
    QVERIFY(!r.restrict_to_controller_key);
    QVERIFY(r.agent_program.isEmpty());
}

void SetupPageTest::package_refused_before_building_data()
{
    QTest::addColumn<QString>("pwd");
    QTest::addColumn<QString>("relay");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QStringList>("titles");
    const QStringList warned{"Güvenlik Uyarısı"};
    QTest::newRow("seven after trimming") << "  abcdefg  "
                                          << ""
                                          << "" << warned;
    QTest::newRow("seven code points") << "ab😀cdef"
                                       << ""
                                       << "" << warned;
    QTest::newRow("relay port not a number") << ""
                                             << "h:7x"
                                             << "" << QStringList();
    QTest::newRow("listen port not a number") << ""
                                              << ""
                                              << "x" << QStringList();
}

void SetupPageTest::package_refused_before_building()
{
    QFETCH(QString, pwd);
    QFETCH(QString, relay);
    QFETCH(QString, port);
    QFETCH(QStringList, titles);
    SetupHub hub;
    ToolsScript script;
    script.bundle = built();
    auto page = make_page(hub, script);
    const SetupPageUi &ui = page->ui();
    ui.txt_pkg_result->setPlainText(QStringLiteral("önceki sonuç"));
    ui.inp_pkg_pwd->setText(pwd);
    ui.inp_pkg_relay->setText(relay);
    ui.inp_pkg_port->setText(port);
    ModalAnswerer answerer;
    QTest::mouseClick(ui.btn_build_pkg, Qt::LeftButton);
    QCOMPARE(answerer.titles(), titles);
    if (!titles.isEmpty())
        QCOMPARE(answerer.boxes[0].text,
            QStringLiteral("Başlangıç parolası girilecekse en az 8 karakter olmalıdır!"));
    QVERIFY(script.requests.isEmpty());
    QCOMPARE(ui.txt_pkg_result->toPlainText(), QStringLiteral("önceki sonuç"));
    QCOMPARE(hub.audit_lines(), QStringList());
    // A port text that is no number ends the handler in the handler-error log.
    QFile log(
        RuntimeErrorHook::current_log_directory() + QStringLiteral("/runtime_slot_error.log"));
    const QByteArray logged = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    QCOMPARE(logged.count("PortTextError"), titles.isEmpty() ? 1 : 0);
    log.remove();
}

void SetupPageTest::package_failure_shown_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("shown");
    QTest::newRow("with error") << "Dinleme portu geçersiz: 0."
                                << "Dinleme portu geçersiz: 0.";
    QTest::newRow("without error") << ""
                                   << "Kurulum paketi oluşturulamadı.";
}

void SetupPageTest::package_failure_shown()
{
    QFETCH(QString, error);
    QFETCH(QString, shown);
    SetupHub hub;
    ToolsScript script;
    script.bundle.ok = false;
    script.bundle.error = error;
    auto page = make_page(hub, script);
    ModalAnswerer answerer;
    QTest::mouseClick(page->ui().btn_build_pkg, Qt::LeftButton);
    QCOMPARE(answerer.titles(), QStringList{"Paket Oluşturulamadı"});
    QCOMPARE(answerer.boxes[0].text, shown);
    QCOMPARE(page->ui().txt_pkg_result->toPlainText(), shown);
    QCOMPARE(hub.audit_lines(), QStringList());
}

void SetupPageTest::package_summary_and_audit_data()
{
    QTest::addColumn<bool>("lock");
    QTest::addColumn<QString>("lock_line");
    QTest::addColumn<QString>("relay_host");
    QTest::addColumn<QString>("relay_line");
    QTest::newRow("key lock, no relay written")
        << true << "AKTİF"
        << ""
        << "Ayarlanmadı (karşı bilgisayar kendi yerel rölesini kullanır)";
    QTest::newRow("no key lock, a relay") << false << "Parola + Ed25519 Doğrulamalı"
                                          << "röle.kurum.example"
                                          << "röle.kurum.example:47999";
}

void SetupPageTest::package_summary_and_audit()
{
    QFETCH(bool, lock);
    QFETCH(QString, lock_line);
    QFETCH(QString, relay_host);
    QFETCH(QString, relay_line);
    SetupHub hub;
    ToolsScript script;
    script.bundle = built(relay_host);
    auto page = make_page(hub, script);
    const QString secret = QStringLiteral("Gizli-Parola-99");
    page->ui().inp_pkg_pwd->setText(secret);
    if (lock)
        QTest::mouseClick(page->ui().chk_pkg_lock_key, Qt::LeftButton, {},
            QPoint(8, page->ui().chk_pkg_lock_key->height() / 2));
    ModalAnswerer answerer;
    QTest::mouseClick(page->ui().btn_build_pkg, Qt::LeftButton);
    QCOMPARE(answerer.titles(), QStringList());
    QCOMPARE(script.requests.size(), 1);
    QCOMPARE(script.requests[0].restrict_to_controller_key, lock);
    QCOMPARE(page->ui().txt_pkg_result->toPlainText(), golden_summary(lock_line, relay_line));
    const QStringList audit = hub.audit_lines();
    QCOMPARE(audit,
        QStringList{"PACKAGE|Karşı Taraf Ajan Paketi Üretildi|/paket/Quorvel_Ajan_Paketi_1.zip"});
    QVERIFY(!page->ui().txt_pkg_result->toPlainText().contains(secret));
}

QTEST_MAIN(SetupPageTest)
#include "setup_page_test.moc"
