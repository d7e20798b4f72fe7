// SessionPresentation - where one session panel is shown: docked in the main window, in its
// separate window, or in fullscreen with a bar that appears at the top edge. It makes the two
// toolbar buttons that switch between them and the window shortcuts that leave fullscreen.
// GUI thread only.
#pragma once

#include <optional>

#include <QObject>
#include <QString>

#include "components/crypto_protocol.h"

class DetachedSessionWindow;
class InteractiveRemoteCanvas;
class QFrame;
class QLayout;
class QPushButton;
class RemoteSessionWidget;
class SessionDrawer;

namespace ui_components {
class ResponsiveSplitter;
}

/// The presentation's widgets.
struct SessionPresentationUi
{
    /// Toolbar buttons; the panel puts them into its toolbar.
    QPushButton *btn_detach = nullptr;
    QPushButton *btn_fullscreen = nullptr;
    /// Floats over the top edge in fullscreen, a child of the panel outside its layout.
    QFrame *fullscreen_bar = nullptr;
    QPushButton *btn_fullscreen_exit = nullptr;
    QPushButton *btn_fullscreen_disconnect = nullptr;
};

class SessionPresentation : public QObject
{
    Q_OBJECT
public:
    /// What fullscreen hides and gives back: the panel's own layout (its margins), toolbar,
    /// screen area with the canvas, and drawer.
    struct Stage
    {
        QLayout *root_layout = nullptr;
        QFrame *toolbar = nullptr;
        ui_components::ResponsiveSplitter *screen_splitter = nullptr;
        InteractiveRemoteCanvas *canvas = nullptr;
        SessionDrawer *drawer = nullptr;
    };

    /// A child of panel; it watches the canvas and the bar.
    SessionPresentation(
        RemoteSessionWidget &panel, crypto_protocol::ChannelPtr channel, const Stage &stage);

    const SessionPresentationUi &ui() const { return m_ui; }
    /// The separate window holding the panel, or null while it is docked.
    DetachedSessionWindow *detached_window() const { return m_detached_window; }
    /// Whether the user works in this session now: its separate window is the active one, or,
    /// when no separate window is active, it is the docked session on top of its tabs.
    bool is_working_session() const;

    void _toggle_detach_window();
    void _show_detached_window();
    /// Called by the separate window once it has handed the panel back.
    void _reattach();
    void _enter_fullscreen();
    void _exit_fullscreen();
    void _focus_canvas();
    /// The teardown's part: the separate window, if any, closes without docking the panel.
    void close_window_for_teardown();

signals:
    /// The panel moved between its tab and its separate window.
    void presentation_changed();
    void disconnect_requested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _build_buttons();
    void _build_fullscreen_bar();
    DetachedSessionWindow *_detach();
    void _restore_session_controls();
    void _set_window_shortcuts_enabled(bool enabled);

    RemoteSessionWidget &m_panel;
    crypto_protocol::ChannelPtr m_channel;
    Stage m_stage;
    SessionPresentationUi m_ui;
    DetachedSessionWindow *m_detached_window = nullptr;
    std::optional<Qt::WindowStates> m_fullscreen_previous_state;
    bool m_fullscreen_from_tab = false;
};
