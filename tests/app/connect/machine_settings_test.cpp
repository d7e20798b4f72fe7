// This machine's access settings from page 0: the permanent password's minimum counted in
// characters, the renewed session password reaching the host server, the visible name, and
// audit records and boxes that never carry a secret.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/connect/connection_center_page.h"
#include "app/connect/local_machine_settings.h"
#include "tests/support/fake_hub.h"
#include "tests/support/modal_answerer.h"

class MachineSettingsTest : public QObject
{
    Q_OBJECT
private slots:
    void permanent_password_minimum_data();
    void permanent_password_minimum();
    void renewal_reaches_the_host_server();
    void device_name_data();
    void device_name();
    void no_secret_in_records_or_boxes();
};

void MachineSettingsTest::permanent_password_minimum_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("stored");
    QTest::newRow("seven") << "abcdefg" << false;
    QTest::newRow("eight") << "abcdefgh" << true;
    QTest::newRow("seven inside blanks") << "   abcdefg   " << false;
    QTest::newRow("empty") << "" << false;
    // Eight characters outside the BMP are sixteen UTF-16 units; seven are fourteen.
    QTest::newRow("eight emoji") << QString::fromUtf8("😀😀😀😀😀😀😀😀") << true;
    QTest::newRow("seven emoji") << QString::fromUtf8("😀😀😀😀😀😀😀") << false;
}

void MachineSettingsTest::permanent_password_minimum()
{
    QFETCH(QString, typed);
    QFETCH(bool, stored);
    FakeHub hub;
    ConnectionCenterPage page(hub);
    ModalAnswerer answerer;
    const ConnectionCenterUi &ui = page.ui();
    // A changed name is applied only together with a password that is accepted.
    ui.inp_my_device_name->setText(QStringLiteral("Yeni Ad"));
    ui.inp_unattended_pwd->setText(typed);

    QTest::keyClick(ui.inp_unattended_pwd, Qt::Key_Return);

    QCOMPARE(hub.identity().unattended_enabled(), stored);
    QCOMPARE(hub.identity().device_name(),
        stored ? QStringLiteral("Yeni Ad") : QStringLiteral("Bu Makine"));
    QCOMPARE(ui.inp_unattended_pwd->text(), stored ? QString() : typed);
    QCOMPARE(hub.lan.broadcasts, stored ? 1 : 0);
    QCOMPARE(answerer.boxes.size(), 1);
    if (stored) {
        QCOMPARE(
            answerer.boxes.first().title, QStringLiteral("Gözetimsiz Erişim Parolası Oluşturuldu"));
        QCOMPARE(hub.audit_lines(),
            QStringList{QStringLiteral("SECURITY|Bu Makinede Gözetimsiz Parola Oluşturuldu|"
                                       "Makine: Yeni Ad | Ed25519 PAKEv3 + PBKDF2-HMAC-SHA256 "
                                       "(200.000 iterasyon) doğrulayıcısı kaydedildi.")});
    } else {
        QCOMPARE(answerer.boxes.first().title, QStringLiteral("Güvenlik Uyarısı"));
        QCOMPARE(answerer.boxes.first().text,
            QStringLiteral("Gözetimsiz erişim parolası en az 8 karakter olmalıdır!"));
        QVERIFY(hub.audit_lines().isEmpty());
    }
}

void MachineSettingsTest::renewal_reaches_the_host_server()
{
    FakeHub hub;
    ConnectionCenterPage page(hub);
    const ConnectionCenterUi &ui = page.ui();
    QCOMPARE(ui.inp_my_session_pwd->text(), QStringLiteral("gecici12"));
    ui.show_password->click();

    ui.btn_regen_pwd->click();

    QVERIFY(hub.host.password != QStringLiteral("gecici12"));
    QVERIFY(!hub.host.password.isEmpty());
    QCOMPARE(ui.inp_my_session_pwd->text(), hub.host.password);
    // Revealed stays revealed.
    QCOMPARE(ui.inp_my_session_pwd->echoMode(), QLineEdit::Normal);
    QCOMPARE(ui.show_password->text(), QStringLiteral("Gizle"));
    QCOMPARE(hub.audit_lines(),
        QStringList{QStringLiteral(
            "INFO|Geçici Oturum Parolası Yenilendi|Yeni tek kullanımlık parola üretildi.")});
}

void MachineSettingsTest::device_name_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("box");
    QTest::newRow("blanks around")
        << "  Muhasebe-PC  "
        << "Muhasebe-PC"
        << "Bu makinenin görünür adı 'Muhasebe-PC' olarak güncellendi ve "
           "ağda yayınlandı.";
    QTest::newRow("blanks only") << "   "
                                 << "Bu Makine"
                                 << "Lütfen bu makine için bir görünür isim girin.";
}

void MachineSettingsTest::device_name()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, box);
    FakeHub hub;
    ConnectionCenterPage page(hub);
    ModalAnswerer answerer;
    page.ui().inp_my_device_name->setText(typed);

    page.ui().btn_save_my_name->click();

    const bool saved = stored != QStringLiteral("Bu Makine");
    QCOMPARE(hub.identity().device_name(), stored);
    QCOMPARE(hub.vault().get_custom_name(hub.identity().device_id()), saved ? stored : QString());
    QCOMPARE(hub.lan.broadcasts, saved ? 1 : 0);
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.first().text, box);
    QCOMPARE(page.ui().inp_my_device_name->text(), typed);
    QCOMPARE(hub.audit_lines().size(), saved ? 1 : 0);
}

void MachineSettingsTest::no_secret_in_records_or_boxes()
{
    FakeHub hub;
    ConnectionCenterPage page(hub);
    ModalAnswerer answerer;
    const ConnectionCenterUi &ui = page.ui();
    const QString old_session = hub.session_password();
    ui.btn_regen_pwd->click();
    ui.btn_gen_unatt->click();
    const QString permanent = ui.inp_unattended_pwd->text();
    QCOMPARE(ui.inp_unattended_pwd->echoMode(), QLineEdit::Normal);
    ui.btn_save_unatt->click();
    page._on_host_security_policy_changed({QStringLiteral("view"), true, false, false});

    QVERIFY(hub.identity().unattended_enabled());
    QCOMPARE(hub.audit_lines().size(), 3);
    QStringList seen = hub.audit_lines();
    for (const AnsweredBox &b : qAsConst(answerer.boxes))
        seen << b.text;
    for (const QString &secret : {old_session, hub.session_password(), permanent}) {
        for (const QString &line : qAsConst(seen))
            QVERIFY2(!line.contains(secret), qPrintable(line));
    }
}

QTEST_MAIN(MachineSettingsTest)
#include "machine_settings_test.moc"
