// Page 0 as the user meets it: copy buttons that confirm in the status bar, the fold-outs, the
// connect form's keys and choices, and the incoming list that only the status tick fills.
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

#include "app/connect/connection_center_page.h"
#include "app/launch/connect_flow.h"
#include "components/ui_components.h"
#include "tests/app/launch/scripted_connector.h"
#include "tests/support/fake_hub.h"
#include "tests/support/modal_answerer.h"

class ConnectionCenterPageTest : public QObject
{
    Q_OBJECT
private slots:
    void copy_buttons_confirm_in_the_status_bar();
    void fold_outs_and_echo_pairs();
    void connect_form_keys_and_choices();
    void incoming_list_is_the_ticks_alone();
};

void ConnectionCenterPageTest::copy_buttons_confirm_in_the_status_bar()
{
    FakeHub hub;
    ConnectionCenterPage page(hub);
    const QString shown_id = crypto_protocol::format_device_id(hub.identity().device_id());
    QCOMPARE(page.ui().inp_my_id->text(), shown_id);
    QVERIFY(page.ui().inp_my_id->isReadOnly());

    page.ui().btn_copy_id->click();
    QCOMPARE(QApplication::clipboard()->text(), shown_id);
    QCOMPARE(hub.window.statusBar()->currentMessage(),
        QStringLiteral("✔ Cihaz ID panoya kopyalandı: ") + shown_id);

    page.ui().fingerprint_copy->click();
    QCOMPARE(QApplication::clipboard()->text(), hub.identity().fingerprint());
    QCOMPARE(hub.window.statusBar()->currentMessage(),
        QStringLiteral("✔ Cihaz parmak izi panoya kopyalandı: ") + hub.identity().fingerprint());
}

void ConnectionCenterPageTest::fold_outs_and_echo_pairs()
{
    FakeHub hub;
    ConnectionCenterPage page(hub);
    page.show();
    const ConnectionCenterUi &ui = page.ui();
    QVERIFY(!ui.identity_details->isVisible());
    ui.identity_toggle->click();
    QVERIFY(ui.identity_details->isVisible());
    QCOMPARE(ui.identity_fp->text(), hub.identity().fingerprint());
    QCOMPARE(ui.identity_toggle->text(), QStringLiteral("Cihaz kimliğini doğrula"));

    QVERIFY(!ui.unatt_form_widget->isVisible());
    ui.btn_toggle_unatt_panel->click();
    QVERIFY(ui.unatt_form_widget->isVisible());
    ui.inp_unattended_pwd->setText(QStringLiteral("yazilan"));
    ui.btn_toggle_my_unatt->click();
    QCOMPARE(ui.inp_unattended_pwd->echoMode(), QLineEdit::Normal);
    QCOMPARE(ui.btn_toggle_my_unatt->text(), QStringLiteral("Gizle"));
    ui.btn_toggle_unatt_panel->click();
    ui.btn_toggle_unatt_panel->click();
    // Folding clears nothing.
    QCOMPARE(ui.inp_unattended_pwd->text(), QStringLiteral("yazilan"));
    QCOMPARE(ui.inp_unattended_pwd->echoMode(), QLineEdit::Normal);
    ui.btn_toggle_my_unatt->click();
    QCOMPARE(ui.inp_unattended_pwd->echoMode(), QLineEdit::Password);
    QCOMPARE(ui.btn_toggle_my_unatt->text(), QStringLiteral("Göster"));

    QCOMPARE(ui.inp_my_session_pwd->echoMode(), QLineEdit::Password);
    ui.show_password->click();
    QCOMPARE(ui.inp_my_session_pwd->echoMode(), QLineEdit::Normal);
    QCOMPARE(ui.show_password->text(), QStringLiteral("Gizle"));
}

void ConnectionCenterPageTest::connect_form_keys_and_choices()
{
    FakeHub hub;
    ScriptedConnector connector;
    ConnectFlow::Options options;
    options.connector = connector.fn();
    ConnectFlow flow(hub, std::move(options));
    hub.launcher = &flow;
    ConnectionCenterPage page(hub);
    ModalAnswerer answerer;
    answerer.script = {QMessageBox::Yes};
    const ConnectionCenterUi &ui = page.ui();
    QCOMPARE(ui.cmb_connect_mode->currentText(), QStringLiteral("Uzak Masaüstü (Tam Kontrol)"));
    QCOMPARE(ui.cmb_connect_mode->currentData().toString(), QStringLiteral("full"));
    QCOMPARE(ui.inp_target_pwd->echoMode(), QLineEdit::Password);

    // Enter in the target field starts nothing; with a blank target the form only warns.
    ui.inp_target_id->setText(QStringLiteral("123456789"));
    ui.inp_target_pwd->setText(QStringLiteral("parola1"));
    QTest::keyClick(ui.inp_target_id, Qt::Key_Return);
    QVERIFY(connector.requests.isEmpty());
    QTest::keyClick(ui.inp_target_pwd, Qt::Key_Return);
    QCOMPARE(connector.requests.size(), 1);
    QCOMPARE(connector.requests.first().password, QStringLiteral("parola1"));

    ui.inp_target_id->setText(QStringLiteral("   "));
    ui.btn_connect->click();
    QCOMPARE(connector.requests.size(), 1);
    QCOMPARE(answerer.boxes.last().title, QStringLiteral("Eksik Bilgi"));
    QCOMPARE(answerer.prompts, 0);

    ui.btn_open_all_contacts->click();
    QCOMPARE(hub.pages_shown.last(), int(PAGE_DIRECTORY));
}

void ConnectionCenterPageTest::incoming_list_is_the_ticks_alone()
{
    FakeHub hub;
    ConnectionCenterPage page(hub);
    page.show();
    const LocalAccessUi *access = page.local_access();
    QVERIFY(!access->incoming_container->isVisible());
    QCOMPARE(access->local_access_badge->text(), QString());
    QCOMPARE(access->local_access_help->text(),
        QStringLiteral("Bağlanacak kişiyle cihaz ID’nizi ve geçici parolanızı paylaşın."));
    QTableWidget *table = access->tbl_incoming;
    QCOMPARE(table->rowCount(), 0);
    QStringList headers;
    for (int c = 0; c < table->columnCount(); ++c)
        headers << table->horizontalHeaderItem(c)->text();
    QCOMPARE(headers,
        QStringList({QStringLiteral("Bağlanan ID"), QStringLiteral("İsim / IP"),
            QStringLiteral("Yetki Modu"), QStringLiteral("İşlem")}));
    // Rows are rewritten every tick: the peer's texts are not edited in place.
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(page.responsive_rows().size(), 2);
}

QTEST_MAIN(ConnectionCenterPageTest)
#include "connection_center_page_test.moc"
