// Moving the panel into its separate window and back, fullscreen, and the top-edge bar.
#include <cmath>

#include <QFrame>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/foundation/global_light_stylesheet.h"
#include "app/panel/detached_session_window.h"
#include "app/panel/remote_session_widget.h"
#include "app/session/interactive_remote_canvas.h"
#include "components/ui_components.h"

void RemoteSessionWidget::_toggle_detach_window()
{
    if (m_detached_window) {
        // The window's closeEvent hands the panel back and calls _reattach.
        m_detached_window->close();
        return;
    }
    _detach()->show();
    _focus_canvas();
}

DetachedSessionWindow *RemoteSessionWidget::_detach()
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
    emit presentation_changed(this);
    window->setCentralWidget(this);
    show();
    for (const char *keys : {"Ctrl+Alt+Return", "Ctrl+Alt+Enter"}) {
        auto *shortcut = new QShortcut(QKeySequence(QString::fromLatin1(keys)), window);
        shortcut->setAutoRepeat(false);
        shortcut->setEnabled(false);
        connect(shortcut, &QShortcut::activated, this, &RemoteSessionWidget::_exit_fullscreen);
    }
    return window;
}

void RemoteSessionWidget::_reattach()
{
    _restore_session_controls();
    m_detached_window = nullptr;
    m_ui.btn_detach->setText(QStringLiteral("Ayrı Pencere"));
    emit presentation_changed(this);
    _focus_canvas();
}

void RemoteSessionWidget::_show_detached_window()
{
    if (!m_detached_window)
        return;
    m_detached_window->setWindowState(m_detached_window->windowState() & ~Qt::WindowMinimized);
    m_detached_window->show();
    m_detached_window->raise();
    m_detached_window->activateWindow();
    _focus_canvas();
}

void RemoteSessionWidget::_enter_fullscreen()
{
    if (m_fullscreen_previous_state)
        return;
    m_fullscreen_from_tab = m_detached_window == nullptr;
    DetachedSessionWindow *window = m_detached_window ? m_detached_window : _detach();
    // A window that was never shown saves "no state": still a value, and still fullscreen.
    m_fullscreen_previous_state = window->windowState();
    _set_window_shortcuts_enabled(true);
    m_ui.toolbar->hide();
    m_ui.side_drawer->hide();
    m_ui.screen_splitter->reflow();
    m_root_layout->setContentsMargins(0, 0, 0, 0);
    window->showFullScreen();
    _focus_canvas();
}

void RemoteSessionWidget::_exit_fullscreen()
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

void RemoteSessionWidget::_restore_session_controls()
{
    if (!m_fullscreen_previous_state)
        return;
    m_fullscreen_previous_state.reset();
    m_ui.fullscreen_bar->hide();
    m_root_layout->setContentsMargins(8, 8, 8, 8);
    m_ui.toolbar->show();
    m_ui.side_drawer->setVisible(m_ui.btn_toggle_drawer->isChecked());
    m_ui.screen_splitter->reflow();
    _set_window_shortcuts_enabled(false);
}

void RemoteSessionWidget::_set_window_shortcuts_enabled(bool enabled)
{
    if (!m_detached_window)
        return;
    const QList<QShortcut *> shortcuts = m_detached_window->findChildren<QShortcut *>();
    for (QShortcut *shortcut : shortcuts)
        shortcut->setEnabled(enabled);
}

void RemoteSessionWidget::_focus_canvas()
{
    if (m_ui.canvas->input_enabled())
        m_ui.canvas->setFocus(Qt::OtherFocusReason);
}

bool RemoteSessionWidget::eventFilter(QObject *watched, QEvent *event)
{
    QFrame *bar = m_ui.fullscreen_bar;
    if (m_fullscreen_previous_state) {
        if (watched == m_ui.canvas && event->type() == QEvent::MouseMove) {
            const int y = static_cast<QMouseEvent *>(event)->pos().y();
            if (y <= 5) {
                bar->adjustSize();
                bar->move(static_cast<int>(std::floor((width() - bar->width()) / 2.0)), 0);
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
    return QWidget::eventFilter(watched, event);
}
