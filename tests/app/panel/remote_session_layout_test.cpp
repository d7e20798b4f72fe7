// The panel's widgets after construction: kinds, texts, tooltips, object names, order and
// initial states, and that building them sends nothing.
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include "app/panel/remote_session_widget.h"
#include "app/session/interactive_remote_canvas.h"
#include "components/ui_components.h"
#include "tests/app/panel/panel_harness.h"

class RemoteSessionLayoutTest : public QObject
{
    Q_OBJECT
private slots:
    void toolbar_holds_its_eleven_controls_in_order();
    void toolbar_choices_start_at_their_defaults();
    void input_switch_follows_mode_data();
    void input_switch_follows_mode();
    void drawer_has_three_tabs_and_their_fields();
    void fullscreen_bar_is_hidden_and_takes_no_focus();
    void build_runs_no_handler_and_sends_nothing();
};

namespace {

QString text_of(QWidget *w)
{
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    return {};
}

} // namespace

void RemoteSessionLayoutTest::toolbar_holds_its_eleven_controls_in_order()
{
    PanelHarness h;
    QLayout *flow = h.ui().toolbar->layout();
    QVERIFY(dynamic_cast<ui_components::FlowLayout *>(flow));
    QCOMPARE(flow->contentsMargins(), QMargins(16, 16, 16, 16));
    QCOMPARE(h.ui().toolbar->objectName(), QStringLiteral("CardFrame"));

    const struct
    {
        const char *text;
        const char *tooltip;
        const char *object_name;
    } expected[] = {
        {"Bağlı | -- FPS", "Ekran çözünürlüğü ve saniyedeki kare hızı (FPS)", ""},
        {"Ekran 1", "Karşı bilgisayarda birden fazla monitör varsa görüntülenecek ekranı seçin",
            ""},
        {"HD Dengeli", "Uzak masaüstü görüntü netliği ve akıcılık dengesini ayarlayın", ""},
        {"Kontrol",
            "İşaretliyken fare tıklamalarınız ve klavye tuşlarınız karşı bilgisayarı kontrol eder",
            ""},
        {"Tuş Gönder", "Karşı bilgisayara sistem kısayol tuş kombinasyonu gönderin", ""},
        {"Dosya", "Bu uzak bilgisayar ile çift yönlü şifreli dosya transfer ekranını aç",
            "InfoBtn"},
        {"Ekran Al", "Uzak masaüstünün anlık görüntüsünü PNG olarak kaydet", ""},
        {"Yan Panel", "Sağdaki sohbet, sistem bilgisi ve sabit parola panelini göster veya gizle",
            ""},
        {"Ayrı Pencere", "Bu uzak masaüstü oturumunu bağımsız pencerede aç / ana pencereye geri al",
            ""},
        {"Tam Ekran", "Uzak ekranı büyüt. Çıkış için üst kenara gelin veya Ctrl+Alt+Enter'a basın.",
            ""},
        {"Bağlantıyı Kes", "Şifreli uzak masaüstü oturumunu güvenli şekilde kapat", "DangerBtn"},
    };
    QCOMPARE(flow->count(), 11);
    for (int i = 0; i < flow->count(); ++i) {
        QWidget *w = flow->itemAt(i)->widget();
        QVERIFY(w);
        QCOMPARE(text_of(w), QString::fromUtf8(expected[i].text));
        QCOMPARE(w->toolTip(), QString::fromUtf8(expected[i].tooltip));
        QCOMPARE(w->objectName(), QString::fromUtf8(expected[i].object_name));
        QCOMPARE(w->styleSheet().isEmpty(), i != 0);
    }
    QCOMPARE(h.ui().lbl_stats->styleSheet(),
        QStringLiteral(
            "background-color: #ECFDF5; color: #15803D; border: 1px solid #86EFAC; "
            "border-radius: 6px; padding: 4px 10px; font-weight: 700; font-size: 12px;"));

    // The badge is kept but lives outside every layout and is never shown.
    QLabel *badge = h.ui().lbl_peer_badge;
    QCOMPARE(badge->text(), QStringLiteral("● Ayşe PC"));
    QVERIFY(!badge->parentWidget());
    h.host.show();
    QVERIFY(!badge->isVisible());

    QCOMPARE(h.panel->layout()->contentsMargins(), QMargins(8, 8, 8, 8));
    QCOMPARE(h.panel->layout()->spacing(), 12);
    auto *splitter = h.ui().screen_splitter;
    QCOMPARE(splitter->orientation(), Qt::Horizontal);
    QCOMPARE(splitter->count(), 2);
    QCOMPARE(splitter->widget(0), static_cast<QWidget *>(h.ui().canvas));
    QCOMPARE(splitter->widget(1), static_cast<QWidget *>(h.drawer().side_drawer));
    QVERIFY(!splitter->childrenCollapsible());
}

void RemoteSessionLayoutTest::toolbar_choices_start_at_their_defaults()
{
    PanelHarness h;
    auto *quality = h.ui().cmb_quality;
    const struct
    {
        const char *text;
        int quality;
        double scale;
        int fps;
    } presets[] = {{"Hızlı", 50, 0.7, 22}, {"HD Dengeli", 68, 0.85, 18},
        {"Tam Kalite", 82, 1.0, 15}, {"Ultra", 92, 1.0, 12}, {"Akıcı 60 FPS", 68, 1.0, 60}};
    QCOMPARE(quality->count(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(quality->itemText(i), QString::fromUtf8(presets[i].text));
        const auto p = quality->itemData(i).value<VideoPreset>();
        QCOMPARE(p.quality, presets[i].quality);
        QCOMPARE(p.scale_factor, presets[i].scale);
        QCOMPARE(p.fps, presets[i].fps);
    }
    QCOMPARE(quality->currentIndex(), 1);

    QCOMPARE(h.ui().cmb_monitor->count(), 1);
    QCOMPARE(h.ui().cmb_monitor->itemData(0).toInt(), 0);

    const char *const keys[][2] = {{"Tuş Gönder", ""}, {"Alt + Tab", "alt_tab"},
        {"Win / Başlat", "win"}, {"Ctrl + Alt + Del", "cad"}, {"Ctrl + C", "ctrl_c"},
        {"Ctrl + V", "ctrl_v"}, {"Ekranı Yenile", "keyframe"}};
    auto *special = h.ui().cmb_special_key;
    QCOMPARE(special->count(), 7);
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(special->itemText(i), QString::fromUtf8(keys[i][0]));
        QCOMPARE(special->itemData(i).toString(), QString::fromUtf8(keys[i][1]));
    }
    QCOMPARE(special->currentIndex(), 0);

    QVERIFY(h.drawer().btn_toggle_drawer->isCheckable());
    QVERIFY(h.drawer().btn_toggle_drawer->isChecked());
    h.host.show();
    QVERIFY(h.drawer().side_drawer->isVisible());
}

void RemoteSessionLayoutTest::input_switch_follows_mode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("loopback");
    QTest::addColumn<bool>("ticked");
    QTest::newRow("full") << "full" << false << true;
    QTest::newRow("full loopback") << "full" << true << false;
    QTest::newRow("view") << "view" << false << false;
    QTest::newRow("file_only") << "file_only" << false << false;
    QTest::newRow("upper-case FULL") << "FULL" << false << false;
    QTest::newRow("no mode") << "" << false << false;
}

void RemoteSessionLayoutTest::input_switch_follows_mode()
{
    QFETCH(QString, mode);
    QFETCH(bool, loopback);
    QFETCH(bool, ticked);
    HarnessOptions o;
    o.mode = mode;
    o.loopback = loopback;
    PanelHarness h(o);
    QCOMPARE(h.ui().chk_input->isChecked(), ticked);
    QCOMPARE(h.ui().canvas->input_enabled(), ticked);
    // The box is never disabled: the operator can always switch forwarding.
    QVERIFY(h.ui().chk_input->isEnabled());
    h.ui().chk_input->click();
    QCOMPARE(h.ui().canvas->input_enabled(), !ticked);
    QVERIFY(h.channel->sent().isEmpty());
}

void RemoteSessionLayoutTest::drawer_has_three_tabs_and_their_fields()
{
    PanelHarness h;
    const SessionDrawerUi &ui = h.drawer();
    QCOMPARE(ui.side_drawer->objectName(), QStringLiteral("CardFrame"));
    QTabWidget *tabs = ui.drawer_tabs;
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Sohbet"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Sistem"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Sabit Erişim"));
    QCOMPARE(tabs->elideMode(), Qt::ElideNone);
    QVERIFY(!tabs->usesScrollButtons());
    QCOMPARE(tabs->currentIndex(), 0);
    for (int i = 0; i < 3; ++i)
        QVERIFY(qobject_cast<QScrollArea *>(tabs->widget(i)));

    QVERIFY(ui.txt_chat_history->isReadOnly());
    QCOMPARE(ui.txt_chat_history->placeholderText(),
        QStringLiteral("Uçtan uca şifreli sohbet mesajları burada görünür..."));
    QCOMPARE(ui.inp_chat_msg->placeholderText(), QStringLiteral("Mesajınızı yazın..."));
    QCOMPARE(ui.btn_chat_send->text(), QStringLiteral("Gönder"));
    QCOMPARE(ui.btn_chat_send->objectName(), QStringLiteral("InfoBtn"));

    QCOMPARE(ui.lbl_telemetry->text(), QStringLiteral("Karşı sistem bilgileri alınıyor..."));
    QCOMPARE(
        ui.inp_remote_cmd->placeholderText(), QStringLiteral("Örn: whoami, ipconfig, tasklist..."));
    QCOMPARE(ui.btn_remote_cmd_run->text(), QStringLiteral("Çalıştır"));
    QCOMPARE(ui.btn_remote_cmd_run->objectName(), QStringLiteral("PrimaryBtn"));
    QVERIFY(ui.txt_cmd_output->isReadOnly());
    QCOMPARE(ui.txt_cmd_output->placeholderText(),
        QStringLiteral("Uzaktan komut çıktıları burada görünür..."));

    QCOMPARE(ui.inp_remote_set_name->text(), QStringLiteral("Ayşe PC"));
    QCOMPARE(
        ui.inp_remote_set_name->placeholderText(), QStringLiteral("Örn: Muhasebe PC / Sunucu"));
    QVERIFY(ui.inp_remote_set_pwd->text().isEmpty());
    QCOMPARE(ui.inp_remote_set_pwd->echoMode(), QLineEdit::Password);
    QCOMPARE(ui.inp_remote_set_pwd->placeholderText(),
        QStringLiteral("En az 8 karakterli sabit parola..."));
    QCOMPARE(ui.btn_remote_toggle_pwd->text(), QStringLiteral("Göster"));
    QCOMPARE(ui.btn_remote_generate_pwd->text(), QStringLiteral("Rastgele Üret"));
    QCOMPARE(ui.btn_remote_save->text(), QStringLiteral("Sabit Parola ve İsmi Kaydet"));
    QCOMPARE(ui.btn_remote_save->objectName(), QStringLiteral("PrimaryBtn"));
}

void RemoteSessionLayoutTest::fullscreen_bar_is_hidden_and_takes_no_focus()
{
    PanelHarness h;
    h.host.show();
    QFrame *bar = h.presentation().fullscreen_bar;
    QCOMPARE(bar->parentWidget(), static_cast<QWidget *>(h.panel.data()));
    QCOMPARE(bar->objectName(), QStringLiteral("CardFrame"));
    QVERIFY(!bar->isVisible());
    QCOMPARE(h.panel->layout()->indexOf(bar), -1);

    QPushButton *exit = h.presentation().btn_fullscreen_exit;
    QPushButton *disconnect = h.presentation().btn_fullscreen_disconnect;
    QCOMPARE(exit->text(), QStringLiteral("Tam ekrandan çık"));
    QCOMPARE(exit->toolTip(), QStringLiteral("Önceki pencere düzenine dön (Ctrl+Alt+Enter)"));
    QCOMPARE(disconnect->text(), QStringLiteral("Bağlantıyı kes"));
    QCOMPARE(disconnect->objectName(), QStringLiteral("DangerBtn"));
    QCOMPARE(bar->layout()->indexOf(exit), 0);
    QCOMPARE(bar->layout()->indexOf(disconnect), 1);
    QCOMPARE(exit->focusPolicy(), Qt::NoFocus);
    QCOMPARE(disconnect->focusPolicy(), Qt::NoFocus);
}

void RemoteSessionLayoutTest::build_runs_no_handler_and_sends_nothing()
{
    // Without an H.264 decoder nothing at all leaves during construction, although a quality
    // preset is selected and two switches start set.
    PanelHarness h;
    PanelHarness::settle();
    QVERIFY(h.channel->sent().isEmpty());
}

QTEST_MAIN(RemoteSessionLayoutTest)
#include "remote_session_layout_test.moc"
