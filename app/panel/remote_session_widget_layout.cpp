// The panel's outer layout, its toolbar and the screen area with the drawer beside it.
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/foundation/palette.h"
#include "app/panel/remote_session_widget.h"
#include "app/panel/session_drawer.h"
#include "app/panel/session_presentation.h"
#include "app/session/interactive_remote_canvas.h"
#include "components/ui_components.h"

using ui_components::ContentComboBox;

void RemoteSessionWidget::_build_ui(const QString &local_name)
{
    m_root_layout = new QVBoxLayout(this);
    m_root_layout->setContentsMargins(8, 8, 8, 8);
    m_root_layout->setSpacing(12);

    _build_toolbar();
    _build_screen(local_name);
    // What fullscreen hides and gives back; its buttons join the toolbar.
    m_presentation = new SessionPresentation(*this, m_channel,
        {m_root_layout, m_ui.toolbar, m_ui.screen_splitter, m_ui.canvas, m_drawer});
    _build_toolbar_buttons();
    // Placed once complete, toolbar first: the keyboard's Tab order runs along the toolbar,
    // then into the screen area.
    m_root_layout->addWidget(m_ui.toolbar);
    m_root_layout->addWidget(m_ui.screen_splitter, 1);
}

void RemoteSessionWidget::_build_screen(const QString &local_name)
{
    m_ui.screen_splitter = new ui_components::ResponsiveSplitter(Qt::Horizontal);
    m_ui.canvas = new InteractiveRemoteCanvas;
    m_ui.canvas->set_input_enabled(m_ui.chk_input->isChecked());
    m_ui.screen_splitter->addWidget(m_ui.canvas);

    m_drawer = new SessionDrawer(m_channel, local_name);
    m_ui.screen_splitter->addWidget(m_drawer);
    m_ui.screen_splitter->setChildrenCollapsible(false);
    m_ui.screen_splitter->setStretchFactor(0, 5);
    m_ui.screen_splitter->setStretchFactor(1, 1);
    connect(m_drawer, &SessionDrawer::shown_changed, m_ui.screen_splitter,
        &ui_components::ResponsiveSplitter::reflow);
}

void RemoteSessionWidget::_build_toolbar()
{
    m_ui.toolbar = new QFrame;
    m_ui.toolbar->setObjectName(QStringLiteral("CardFrame"));
    auto *flow = new ui_components::FlowLayout(m_ui.toolbar);
    flow->setContentsMargins(16, 16, 16, 16);

    // Kept by the panel itself: it has no parent widget and is never shown.
    m_ui.lbl_peer_badge = new QLabel(QStringLiteral("● ") + m_channel->peer_name());
    m_ui.lbl_peer_badge->setTextFormat(Qt::PlainText);
    m_ui.lbl_peer_badge->hide();

    m_ui.lbl_stats = new QLabel(QStringLiteral("Bağlı | -- FPS"));
    m_ui.lbl_stats->setToolTip(QStringLiteral("Ekran çözünürlüğü ve saniyedeki kare hızı (FPS)"));
    m_ui.lbl_stats->setStyleSheet(palette::qss(
        "background-color: $accent_soft; color: $accent; border: 1px solid $accent_line; "
        "border-radius: 6px; padding: 4px 10px; font-weight: 700; font-size: 12px;"));
    flow->addWidget(m_ui.lbl_stats);

    _build_toolbar_choices();
}

// Every choice gets its items and initial state before its signal is connected, so building
// the toolbar runs no handler and sends nothing to the peer.
void RemoteSessionWidget::_build_toolbar_choices()
{
    QLayout *flow = m_ui.toolbar->layout();

    m_ui.cmb_monitor = new ContentComboBox;
    m_ui.cmb_monitor->addItem(QStringLiteral("Ekran 1"), 0);
    m_ui.cmb_monitor->setToolTip(QStringLiteral(
        "Karşı bilgisayarda birden fazla monitör varsa görüntülenecek ekranı seçin"));
    connect(m_ui.cmb_monitor, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &RemoteSessionWidget::_on_video_config_changed);
    flow->addWidget(m_ui.cmb_monitor);

    m_ui.cmb_quality = new ContentComboBox;
    const struct
    {
        const char *text;
        VideoPreset preset;
    } presets[] = {{"Hızlı", {50, 0.7, 22}}, {"HD Dengeli", {68, 0.85, 18}},
        {"Tam Kalite", {82, 1.0, 15}}, {"Ultra", {92, 1.0, 12}}, {"Akıcı 60 FPS", {68, 1.0, 60}}};
    for (const auto &p : presets)
        m_ui.cmb_quality->addItem(QString::fromUtf8(p.text), QVariant::fromValue(p.preset));
    m_ui.cmb_quality->setCurrentIndex(1);
    m_ui.cmb_quality->setToolTip(
        QStringLiteral("Uzak masaüstü görüntü netliği ve akıcılık dengesini ayarlayın"));
    connect(m_ui.cmb_quality, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &RemoteSessionWidget::_on_video_config_changed);
    flow->addWidget(m_ui.cmb_quality);

    m_ui.chk_input = new QCheckBox(QStringLiteral("Kontrol"));
    m_ui.chk_input->setToolTip(QStringLiteral("İşaretliyken fare tıklamalarınız ve klavye "
                                              "tuşlarınız karşı bilgisayarı kontrol eder"));
    m_ui.chk_input->setChecked(
        m_channel->session_mode() == QLatin1String("full") && !m_is_loopback);
    connect(m_ui.chk_input, &QCheckBox::toggled, this, &RemoteSessionWidget::_on_toggle_input);
    flow->addWidget(m_ui.chk_input);

    m_ui.cmb_special_key = new ContentComboBox;
    const char *const keys[][2] = {{"Tuş Gönder", ""}, {"Alt + Tab", "alt_tab"},
        {"Win / Başlat", "win"}, {"Ctrl + Alt + Del", "cad"}, {"Ctrl + C", "ctrl_c"},
        {"Ctrl + V", "ctrl_v"}, {"Ekranı Yenile", "keyframe"}};
    for (const auto &k : keys)
        m_ui.cmb_special_key->addItem(QString::fromUtf8(k[0]), QString::fromUtf8(k[1]));
    m_ui.cmb_special_key->setToolTip(
        QStringLiteral("Karşı bilgisayara sistem kısayol tuş kombinasyonu gönderin"));
    connect(m_ui.cmb_special_key, qOverload<int>(&QComboBox::currentIndexChanged), this,
        &RemoteSessionWidget::_on_send_special_key);
    flow->addWidget(m_ui.cmb_special_key);
}

void RemoteSessionWidget::_build_toolbar_buttons()
{
    QLayout *flow = m_ui.toolbar->layout();

    m_ui.btn_files = ui_components::make_button(QStringLiteral("Dosya"),
        ui_components::Tooltip(
            QStringLiteral("Bu uzak bilgisayar ile çift yönlü şifreli dosya transfer ekranını aç")),
        ui_components::ButtonLook::Info);
    connect(
        m_ui.btn_files, &QPushButton::clicked, this, &RemoteSessionWidget::_on_files_btn_clicked);
    flow->addWidget(m_ui.btn_files);

    m_ui.btn_screenshot = ui_components::make_button(QStringLiteral("Ekran Al"),
        ui_components::Tooltip(
            QStringLiteral("Uzak masaüstünün anlık görüntüsünü PNG olarak kaydet")));
    connect(m_ui.btn_screenshot, &QPushButton::clicked, this,
        &RemoteSessionWidget::_save_remote_screenshot);
    flow->addWidget(m_ui.btn_screenshot);

    flow->addWidget(m_drawer->ui().btn_toggle_drawer);
    flow->addWidget(m_presentation->ui().btn_detach);
    flow->addWidget(m_presentation->ui().btn_fullscreen);

    m_ui.btn_disconnect = ui_components::make_button(QStringLiteral("Bağlantıyı Kes"),
        ui_components::Tooltip(
            QStringLiteral("Şifreli uzak masaüstü oturumunu güvenli şekilde kapat")),
        ui_components::ButtonLook::Danger);
    connect(m_ui.btn_disconnect, &QPushButton::clicked, this, &RemoteSessionWidget::close_session);
    flow->addWidget(m_ui.btn_disconnect);
}
