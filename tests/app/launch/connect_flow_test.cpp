// The outgoing connection road: a success opens one running session; every failure shows one
// box and leaves no session, channel or worker; fingerprints are asked once, pinned, and a
// changed one is refused whether the target was an ID or an address.
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include "app/connect/connection_center_page.h"
#include "app/launch/connect_flow.h"
#include "app/launch/unattended_password_prompt_dialog.h"
#include "components/ui_components.h"
#include "tests/app/launch/scripted_connector.h"
#include "tests/support/fake_hub.h"
#include "tests/support/modal_answerer.h"

namespace {

bool no_h264()
{
    return false;
}

const QString FAILURE = QStringLiteral("Şifreli Bağlantı Hatası");
const QString TRUST = QStringLiteral("Karşı Cihaz Kimliğini Doğrulayın");

// The flow as the hub hands it out, under the connection centre's form.
struct Rig
{
    Rig()
    {
        ConnectFlow::Options options;
        options.connector = connector.fn();
        options.panel.h264_decoder_probe = &no_h264;
        flow = std::make_unique<ConnectFlow>(hub, std::move(options));
        hub.launcher = flow.get();
        page = std::make_unique<ConnectionCenterPage>(hub);
    }
    ~Rig()
    {
        page.reset();
        hub.launcher = &hub.recording_launcher;
    }

    bool form_enabled() const
    {
        const ConnectionCenterUi &ui = page->ui();
        return ui.btn_connect->isEnabled() && ui.inp_target_id->isEnabled()
            && ui.inp_target_pwd->isEnabled();
    }

    FakeHub hub;
    ScriptedConnector connector;
    ModalAnswerer answerer;
    std::unique_ptr<ConnectFlow> flow;
    std::unique_ptr<ConnectionCenterPage> page;
};

} // namespace

Q_DECLARE_METATYPE(QMessageBox::StandardButton)

class ConnectFlowTest : public QObject
{
    Q_OBJECT
private slots:
    void success_opens_a_running_session_data();
    void success_opens_a_running_session();
    void failures_leave_nothing_behind_data();
    void failures_leave_nothing_behind();
    void fingerprints_data();
    void fingerprints();
    void second_request_during_an_attempt_is_dropped();
    void progress_line_is_cleared_only_while_shown();
    void missing_password_is_asked_for_data();
    void missing_password_is_asked_for();
    void loopback_test_and_stale_password();
};

void ConnectFlowTest::success_opens_a_running_session_data()
{
    QTest::addColumn<QString>("granted");
    QTest::addColumn<int>("page");
    QTest::newRow("full") << "full" << int(PAGE_SESSIONS);
    QTest::newRow("view") << "view" << int(PAGE_SESSIONS);
    QTest::newRow("file_only") << "file_only" << int(PAGE_FILES);
}

void ConnectFlowTest::success_opens_a_running_session()
{
    QFETCH(QString, granted);
    QFETCH(int, page);
    Rig rig;
    rig.connector.granted_mode = granted;
    rig.hub.vault().rename_contact(
        QStringLiteral("123456789"), QStringLiteral("127.0.0.1"), QStringLiteral("Muhasebe"));
    rig.answerer.script = {QMessageBox::Yes};
    QSignalSpy contacts(rig.flow.get(), &SessionLauncher::contacts_changed);

    rig.flow->start_remote_connection(
        QStringLiteral("123 456 789"), QStringLiteral("parola1"), QStringLiteral("full"));

    QCOMPARE(rig.hub.client_sessions().size(), 1);
    RemoteSessionWidget *panel = rig.hub.client_sessions().first();
    QVERIFY(panel->worker()->isRunning());
    QCOMPARE(panel->channel()->peer_name(), QStringLiteral("Muhasebe"));
    QCOMPARE(rig.hub.pages_shown, QList<int>{page});
    // The connector got the target as typed; the pin went under the peer's own ID.
    QCOMPARE(rig.connector.requests.first().target_input, QStringLiteral("123 456 789"));
    QCOMPARE(rig.hub.vault().get_pinned_fingerprint(QStringLiteral("123456789")),
        QStringLiteral("AAAA-1111"));
    QCOMPARE(
        rig.hub.vault().get_custom_name(QStringLiteral("123456789")), QStringLiteral("Muhasebe"));
    QCOMPARE(contacts.count(), 1);
    QCOMPARE(rig.answerer.titles(), QStringList{TRUST});
    QVERIFY(rig.form_enabled());
    QVERIFY(!rig.flow->connecting());
}

void ConnectFlowTest::failures_leave_nothing_behind_data()
{
    QTest::addColumn<QString>("fail_text");
    QTest::addColumn<bool>("trust");
    QTest::addColumn<bool>("fail_listing");
    QTest::addColumn<bool>("fail_show_page");
    QTest::addColumn<QString>("box_text");
    QTest::newRow("wrong password")
        << "Parola hatalı." << true << false << false << "Parola hatalı.";
    QTest::newRow("unreachable") << "10.0.0.9:5000 adresine ulaşılamadı." << true << false << false
                                 << "10.0.0.9:5000 adresine ulaşılamadı.";
    QTest::newRow("markup in the reason")
        << "<b>Reddedildi</b><br>tamam" << true << false << false << "<b>Reddedildi</b><br>tamam";
    QTest::newRow("fingerprint refused")
        << "" << false << false << false << "Parmak izi onaylanmadı.";
    QTest::newRow("listing fails after connect")
        << "" << true << true << false << "Oturum listelenemedi.";
    QTest::newRow("showing the page fails after start")
        << "" << true << false << true << "Sayfa açılamadı.";
}

void ConnectFlowTest::failures_leave_nothing_behind()
{
    QFETCH(QString, fail_text);
    QFETCH(bool, trust);
    QFETCH(bool, fail_listing);
    QFETCH(bool, fail_show_page);
    QFETCH(QString, box_text);
    Rig rig;
    if (!fail_text.isEmpty())
        rig.connector.fail_text = fail_text;
    rig.hub.fail_listing = fail_listing;
    rig.hub.fail_show_page = fail_show_page;
    rig.answerer.script = {trust ? QMessageBox::Yes : QMessageBox::No};

    rig.flow->start_remote_connection(QStringLiteral("10.0.0.9:5000"), QStringLiteral("parola1"));
    FakeHub::settle();

    const AnsweredBox failure = rig.answerer.boxes.last();
    QCOMPARE(failure.title, FAILURE);
    QCOMPARE(failure.text, box_text);
    QCOMPARE(failure.format, Qt::PlainText);
    QVERIFY(rig.hub.client_sessions().isEmpty());
    // Nothing half-made: every panel and worker is gone, and a channel that opened is closed
    // with the closing notice, so the far side does not show a connected operator.
    QTRY_VERIFY(std::all_of(
        rig.hub.panels.cbegin(), rig.hub.panels.cend(), [](const QPointer<RemoteSessionWidget> &p) {
            return p.isNull();
        }));
    QVERIFY(std::all_of(rig.hub.workers.cbegin(), rig.hub.workers.cend(),
        [](const QPointer<RemoteClientWorker> &w) {
            return w.isNull();
        }));
    if (rig.connector.channel) {
        QVERIFY(rig.connector.channel->closed());
        QCOMPARE(
            rig.connector.channel->closes().first().notify_type, crypto_protocol::MSG_DISCONNECT);
    } else {
        QVERIFY(rig.hub.vault().get_pinned_fingerprint(QStringLiteral("123456789")).isEmpty());
    }
    QVERIFY(rig.form_enabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void ConnectFlowTest::fingerprints_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("pinned");
    QTest::addColumn<bool>("skip_trust");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("failure");
    const QString none;
    QTest::newRow("first contact asks and pins") << "123456789"
                                                 << "" << false << 1 << true << none;
    QTest::newRow("first contact by address asks") << "10.0.0.9:5000"
                                                   << "" << false << 1 << true << none;
    QTest::newRow("known pin by ID passes silently") << "123456789"
                                                     << "AAAA-1111" << false << 0 << true << none;
    QTest::newRow("known pin by address passes silently")
        << "10.0.0.9:5000"
        << "AAAA-1111" << false << 0 << true << none;
    // Refused inside the handshake: no channel ever opens, so no password goes out. The box
    // says what a changed key may mean and how to trust a new one deliberately.
    const QString changed = QStringLiteral(
        "Cihaz: 123 456 789\n\nKarşı cihazın anahtarı (parmak izi) bu cihaz için daha önce "
        "güvendiğiniz anahtardan farklı. Bu bir saldırı olabilir: araya başka bir makine girmiş "
        "olabilir. Bağlantı kesildi ve parola gönderilmedi.\n\nKarşı cihaz yeniden kurulduysa "
        "veya anahtarı değiştiyse: karşı taraftaki kişiden, telefon gibi güvenilir bir yoldan, "
        "ekranındaki parmak izini öğrenin. Sonra «Cihazlarım» sayfasında bu cihazın kaydını seçip "
        "«Kaydı Sil» ile silin (kayıtlı değilse önce «Cihaz Listeme Kaydet» ile kaydedin) ve "
        "yeniden bağlanın. Bağlanırken gösterilen yeni parmak izini yalnız karşı taraftakiyle "
        "aynıysa onaylayın.");
    QTest::newRow("changed by ID refused") << "123456789"
                                           << "BBBB-2222" << false << 0 << false << changed;
    QTest::newRow("changed by address refused") << "10.0.0.9:5000"
                                                << "BBBB-2222" << false << 0 << false << changed;
    QTest::newRow("changed, connector did not check")
        << "10.0.0.9:5000"
        << "BBBB-2222" << true << 0 << false << changed;
}

void ConnectFlowTest::fingerprints()
{
    QFETCH(QString, target);
    QFETCH(QString, pinned);
    QFETCH(bool, skip_trust);
    QFETCH(int, questions);
    QFETCH(bool, opens);
    QFETCH(QString, failure);
    Rig rig;
    rig.connector.skip_trust = skip_trust;
    if (!pinned.isEmpty())
        rig.hub.vault().pin_fingerprint(QStringLiteral("123456789"), pinned);
    rig.answerer.script = {QMessageBox::Yes};

    rig.flow->start_remote_connection(target, QStringLiteral("parola1"));
    FakeHub::settle();

    QCOMPARE(rig.answerer.titles().count(TRUST), questions);
    if (questions) {
        const AnsweredBox &q = rig.answerer.boxes.first();
        QCOMPARE(q.text,
            QStringLiteral("Cihaz: 123 456 789\n\nTam parmak izi:\nAAAA-1111\n\nBu değeri karşı "
                           "cihazda gösterilen parmak iziyle güvenilir bir yoldan "
                           "karşılaştırdınız mı? Yalnız eşleşiyorsa kabul edin."));
        QCOMPARE(q.format, Qt::PlainText);
        QCOMPARE(q.default_button, QMessageBox::No);
    }
    QCOMPARE(rig.hub.client_sessions().size(), opens ? 1 : 0);
    QCOMPARE(rig.answerer.titles().contains(FAILURE), !opens);
    if (!opens) {
        QCOMPARE(rig.answerer.boxes.last().text, failure);
        QCOMPARE(bool(rig.connector.channel), skip_trust);
    }
    QCOMPARE(rig.hub.vault().get_pinned_fingerprint(QStringLiteral("123456789")),
        opens ? QStringLiteral("AAAA-1111") : pinned);
    if (!opens && rig.connector.channel)
        QVERIFY(rig.connector.channel->closed());
}

void ConnectFlowTest::second_request_during_an_attempt_is_dropped()
{
    Rig rig;
    rig.answerer.script = {QMessageBox::Yes};
    bool locked = false;
    rig.connector.during_connect = [&] {
        locked = !rig.page->ui().btn_connect->isEnabled()
            && !rig.page->ui().inp_target_id->isEnabled()
            && !rig.page->ui().inp_target_pwd->isEnabled();
        rig.flow->start_remote_connection(QStringLiteral("987654321"), QStringLiteral("x"));
    };
    rig.flow->start_remote_connection(QStringLiteral("123456789"), QStringLiteral("parola1"));
    QVERIFY(locked);
    QCOMPARE(rig.connector.requests.size(), 1);
    QCOMPARE(rig.hub.client_sessions().size(), 1);
    QVERIFY(rig.form_enabled());
}

void ConnectFlowTest::progress_line_is_cleared_only_while_shown()
{
    Rig rig;
    rig.connector.fail_text = QStringLiteral("Parola hatalı.");
    QStatusBar *bar = rig.hub.window.statusBar();
    QString shown_with_box;
    rig.answerer.on_box = [&](QMessageBox *) {
        shown_with_box = bar->currentMessage();
    };
    rig.flow->start_remote_connection(QStringLiteral("123456789"), QStringLiteral("p"));
    QCOMPARE(shown_with_box, QStringLiteral("⏳ Bağlanılıyor: 123456789"));
    QCOMPARE(bar->currentMessage(), QString());

    // Another message replaced the progress line meanwhile: it stays.
    rig.answerer.on_box = [&](QMessageBox *) {
        bar->showMessage(QStringLiteral("Sohbet · merhaba"));
    };
    rig.flow->start_remote_connection(QStringLiteral("123456789"), QStringLiteral("p"));
    QCOMPARE(bar->currentMessage(), QStringLiteral("Sohbet · merhaba"));
}

void ConnectFlowTest::missing_password_is_asked_for_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("stored_name");
    QTest::newRow("ID, named and accepted") << "  123 456 789 "
                                            << "view" << true << "Muhasebe";
    QTest::newRow("address: no name stored") << "10.0.0.9:5000"
                                             << "file_only" << true << "";
    QTest::newRow("cancelled") << "123456789"
                               << "full" << false << "";
}

void ConnectFlowTest::missing_password_is_asked_for()
{
    QFETCH(QString, typed);
    QFETCH(QString, mode);
    QFETCH(bool, accept);
    QFETCH(QString, stored_name);
    Rig rig;
    const ConnectionCenterUi &ui = rig.page->ui();
    ui.inp_target_id->setText(typed);
    ui.inp_target_pwd->setText(QStringLiteral("   "));
    ui.cmb_connect_mode->setCurrentIndex(ui.cmb_connect_mode->findData(mode));
    QString preset_mode;
    QString offered_name;
    rig.answerer.script = {QMessageBox::Yes};
    rig.answerer.prompt_handler = [&](UnattendedPasswordPromptDialog *d) {
        preset_mode = d->cmb_mode->currentData().toString();
        offered_name = d->inp_machine_name->text();
        if (!accept) {
            d->reject();
            return;
        }
        d->inp_password->setText(QStringLiteral(" gizli-parola "));
        d->inp_machine_name->setText(QStringLiteral("Muhasebe"));
        d->accept();
    };

    rig.page->_on_connect_clicked();

    QCOMPARE(rig.answerer.prompts, 1);
    QCOMPARE(preset_mode, mode);
    QCOMPARE(offered_name, QStringLiteral("Uzak Makine (") + typed.trimmed() + QStringLiteral(")"));
    QCOMPARE(rig.connector.requests.size(), accept ? 1 : 0);
    if (accept) {
        const network_engine::ConnectRequest &r = rig.connector.requests.first();
        QCOMPARE(r.target_input, typed.trimmed());
        QCOMPARE(r.password, QStringLiteral("gizli-parola"));
        QCOMPARE(r.requested_mode, mode);
    }
    QCOMPARE(rig.hub.vault().get_custom_name(QStringLiteral("123456789")), stored_name);
}

void ConnectFlowTest::loopback_test_and_stale_password()
{
    Rig rig;
    rig.connector.peer_id = rig.hub.identity().device_id();
    const ConnectionCenterUi &ui = rig.page->ui();
    ui.cmb_connect_mode->setCurrentIndex(1);
    rig.answerer.script = {QMessageBox::Yes};

    rig.page->_connect_local_loopback_test();

    const network_engine::ConnectRequest &r = rig.connector.requests.first();
    QCOMPARE(r.target_input, rig.hub.identity().device_id());
    QCOMPARE(r.password, QStringLiteral("gecici12"));
    QCOMPARE(r.requested_mode, QStringLiteral("full"));
    QCOMPARE(ui.inp_target_id->text(),
        crypto_protocol::format_device_id(rig.hub.identity().device_id()));
    QCOMPARE(ui.inp_target_pwd->text(), QStringLiteral("gecici12"));
    QCOMPARE(rig.hub.client_sessions().size(), 1);
    // This machine's password is never sent on to the next target put into the form.
    ui.inp_target_id->setText(QStringLiteral("987 654 321"));
    QCOMPARE(ui.inp_target_pwd->text(), QString());
}

QTEST_MAIN(ConnectFlowTest)
#include "connect_flow_test.moc"
