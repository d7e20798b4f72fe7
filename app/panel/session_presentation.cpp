// Moving the panel into its separate window and back, fullscreen, and the top-edge bar.
#include "app/panel/session_presentation.h"

#include <cmath>

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>

#include "app/foundation/global_light_stylesheet.h"
#include "app/panel/detached_session_window.h"
#include "app/panel/remote_session_widget.h"
#include "app/panel/session_drawer.h"
#include "app/session/interactive_remote_canvas.h"
#include "components/ui_components.h"

SessionPresentation::SessionPresentation(
    RemoteSessionWidget &panel, crypto_protocol::ChannelPtr channel, const Stage &stage)
    : QObject(&panel)
    , m_panel(panel)
    , m_channel(std::move(channel))
    , m_stage(stage)
{
    _build_buttons();
    _build_fullscreen_bar();
    m_ui.fullscreen_bar->hide();
    m_ui.fullscreen_bar->installEventFilter(this);
    m_stage.canvas->installEventFilter(this);
}

void SessionPresentation::_build_buttons()
{
    m_ui.btn_detach = ui_components::make_button(QStringLiteral("Ayrı Pencere"),
        ui_components::Tooltip(QStringLiteral(
            "Bu uzak masaüstü oturumunu bağımsız pencerede aç / ana pencereye geri al")));
    connect(
        m_ui.btn_detach, &QPushButton::clicked, this, &SessionPresentation::_toggle_detach_window);

    m_ui.btn_fullscreen = ui_components::make_button(QStringLiteral("Tam Ekran"),
        ui_components::Tooltip(QStringLiteral(
            "Uzak ekranı büyüt. Çıkış için üst kenara gelin veya Ctrl+Alt+Enter'a basın.")));
    connect(
        m_ui.btn_fullscreen, &QPushButton::clicked, this, &SessionPresentation::_enter_fullscreen);
    // Owned by the panel until it puts them into its toolbar.
    for (QPushButton *button : {m_ui.btn_detach, m_ui.btn_fullscreen})
        button->setParent(&m_panel);
}

void SessionPresentation::_build_fullscreen_bar()
{
    // A child of the panel outside its layout: it floats where the event filter puts it.
    m_ui.fullscreen_bar = new QFrame(&m_panel);
    m_ui.fullscreen_bar->setObjectName(QStringLiteral("CardFrame"));
    auto *layout = new QHBoxLayout(m_ui.fullscreen_bar);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    m_ui.btn_fullscreen_exit = ui_components::make_button(QStringLiteral("Tam ekrandan çık"),
        ui_components::Tooltip(QStringLiteral("Önceki pencere düzenine dön (Ctrl+Alt+Enter)")));
    connect(m_ui.btn_fullscreen_exit, &QPushButton::clicked, this,
        &SessionPresentation::_exit_fullscreen);
    m_ui.btn_fullscreen_disconnect = ui_components::make_button(QStringLiteral("Bağlantıyı kes"),
        ui_components::Tooltip(QStringLiteral("Şifreli uzak masaüstü oturumunu kapat")),
        ui_components::ButtonLook::Danger);
    connect(m_ui.btn_fullscreen_disconnect, &QPushButton::clicked, this,
        &SessionPresentation::disconnect_requested);

    // The bar must never take the keyboard from the remote screen.
    for (QPushButton *button : {m_ui.btn_fullscreen_exit, m_ui.btn_fullscreen_disconnect}) {
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
    }
}

bool SessionPresentation::is_working_session() const
{
    // A local copy belongs to the session the user works in, and to no other: the session
    // whose separate window is the active one, else the docked session on top of its tabs.
    if (auto *active = qobject_cast<DetachedSessionWindow *>(QApplication::activeWindow()))
        return active == m_detached_window;
    if (m_detached_window)
        return false;
    const auto *stack = qobject_cast<const QStackedWidget *>(m_panel.parentWidget());
    return stack && stack->currentWidget() == &m_panel;
}

void SessionPresentation::_toggle_detach_window()
{
    if (m_detached_window) {
        // The window's closeEvent hands the panel back and calls _reattach.
        m_detached_window->close();
        return;
    }
    _detach()->show();
    _focus_canvas();
}

DetachedSessionWindow *SessionPresentation::_detach()
{
    auto *window = new DetachedSessionWindow;
    window->setWindowTitle(QStringLiteral("Quorvel — ") + m_channel->peer_name()
        + QStringLiteral(" (") + crypto_protocol::format_device_id(m_channel->peer_device_id())
        + QStringLiteral(") [Şifreli Oturum]"));
    window->resize(1180, 760);
    window->setStyleSheet(GLOBAL_LIGHT_STYLESHEET());
    m_detached_window = window;
    m_ui.btn_detach->setText(QStringLiteral("Ana Pencereye Al"));
    // The main window rebuilds its sessions page here, while the panel is still one of its
    // tabs; with detached_window already set it lists the panel as a button only.
    emit presentation_changed();
    window->setCentralWidget(&m_panel);
    m_panel.show();
    for (const char *keys : {"Ctrl+Alt+Return", "Ctrl+Alt+Enter"}) {
        auto *shortcut = new QShortcut(QKeySequence(QString::fromLatin1(keys)), window);
        shortcut->setAutoRepeat(false);
        shortcut->setEnabled(false);
        connect(shortcut, &QShortcut::activated, this, &SessionPresentation::_exit_fullscreen);
    }
    return window;
}

void SessionPresentation::_reattach()
{
    _restore_session_controls();
    m_detached_window = nullptr;
    m_ui.btn_detach->setText(QStringLiteral("Ayrı Pencere"));
    emit presentation_changed();
    _focus_canvas();
}

void SessionPresentation::_show_detached_window()
{
    if (!m_detached_window)
        return;
    m_detached_window->setWindowState(m_detached_window->windowState() & ~Qt::WindowMinimized);
    m_detached_window->show();
    m_detached_window->raise();
    m_detached_window->activateWindow();
    _focus_canvas();
}

void SessionPresentation::_enter_fullscreen()
{
    if (m_fullscreen_previous_state)
        return;
    m_fullscreen_from_tab = m_detached_window == nullptr;
    DetachedSessionWindow *window = m_detached_window ? m_detached_window : _detach();
    // A window that was never shown saves "no state": still a value, and still fullscreen.
    m_fullscreen_previous_state = window->windowState();
    _set_window_shortcuts_enabled(true);
    m_stage.toolbar->hide();
    m_stage.drawer->set_held_hidden(true);
    m_stage.screen_splitter->reflow();
    m_stage.root_layout->setContentsMargins(0, 0, 0, 0);
    window->showFullScreen();
    _focus_canvas();
}

void SessionPresentation::_exit_fullscreen()
{
    const std::optional<Qt::WindowStates> previous = m_fullscreen_previous_state;
    DetachedSessionWindow *window = m_detached_window;
    if (!window || !previous)
        return;
    if (m_fullscreen_from_tab) {
        window->close();
        return;
    }
    _restore_session_controls();
    window->setWindowState(*previous);
    _focus_canvas();
}

void SessionPresentation::_restore_session_controls()
{
    if (!m_fullscreen_previous_state)
        return;
    m_fullscreen_previous_state.reset();
    m_ui.fullscreen_bar->hide();
    m_stage.root_layout->setContentsMargins(8, 8, 8, 8);
    m_stage.toolbar->show();
    m_stage.drawer->set_held_hidden(false);
    m_stage.screen_splitter->reflow();
    _set_window_shortcuts_enabled(false);
}

void SessionPresentation::_set_window_shortcuts_enabled(bool enabled)
{
    if (!m_detached_window)
        return;
    const QList<QShortcut *> shortcuts = m_detached_window->findChildren<QShortcut *>();
    for (QShortcut *shortcut : shortcuts)
        shortcut->setEnabled(enabled);
}

void SessionPresentation::_focus_canvas()
{
    if (m_stage.canvas->input_enabled())
        m_stage.canvas->setFocus(Qt::OtherFocusReason);
}

bool SessionPresentation::eventFilter(QObject *watched, QEvent *event)
{
    QFrame *bar = m_ui.fullscreen_bar;
    if (m_fullscreen_previous_state) {
        if (watched == m_stage.canvas && event->type() == QEvent::MouseMove) {
            const int y = static_cast<QMouseEvent *>(event)->pos().y();
            if (y <= 5) {
                bar->adjustSize();
                bar->move(static_cast<int>(std::floor((m_panel.width() - bar->width()) / 2.0)), 0);
                bar->raise();
                bar->show();
            } else if (y >= bar->height()) {
                bar->hide();
            }
        } else if (watched == bar && event->type() == QEvent::Leave) {
            bar->hide();
        }
    }
    // The canvas forwards every move to the peer: the filter only watches.
    return QObject::eventFilter(watched, event);
}

void SessionPresentation::close_window_for_teardown()
{
    if (DetachedSessionWindow *window = m_detached_window) {
        m_detached_window = nullptr;
        // Taken out first, so the window's closeEvent finds no panel to dock again.
        window->takeCentralWidget();
        window->close();
    }
}
