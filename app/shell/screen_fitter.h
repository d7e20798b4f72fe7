// ScreenFitter - keeps a window maximised on the screen it is on, and refits it after any
// change of a screen's geometry, available area or DPI, of the primary screen, or of the
// screen the window is on.
#pragma once

#include <QObject>
#include <QSet>

class QScreen;
class QWidget;

class ScreenFitter : public QObject
{
    Q_OBJECT
public:
    explicit ScreenFitter(QWidget *window);

    /// The window's own screen once it has a native handle, else the primary screen.
    QScreen *current_screen() const;
    /// Maximises the window on its current screen unless it is maximised already.
    void fit(bool force_maximize);
    /// Watches the application's screens; run once.
    void setup_watcher();
    /// Connects a screen's change signals once in its life.
    void attach(QScreen *scr);
    /// From the window's showEvent: keeps the watch attached to the current screen.
    void window_shown();
    /// Fits at once and twice shortly after, as desktops settle in steps.
    void on_screen_changed();

    bool is_watched(QScreen *scr) const { return m_watched_screens.contains(scr); }

private:
    QWidget *m_window;
    QSet<QScreen *> m_watched_screens;
    bool m_screen_changed_connected = false;
};
