// SessionsPage - page 2: the open outgoing sessions as numbered tabs, a button per session in
// its separate window, and an empty-state card while none is open. It keeps the list of open
// sessions and redraws itself from that list alone.
#pragma once

#include <QList>
#include <QWidget>

#include "app/shell/shell_page.h"

class QFrame;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class RemoteSessionWidget;

struct SessionsPageUi
{
    QTabWidget *session_tabs = nullptr;
    QVBoxLayout *detached_sessions = nullptr;
    QFrame *empty_sessions_card = nullptr;
    QPushButton *btn_connect = nullptr;
    QPushButton *btn_loopback_test = nullptr;
};

class SessionsPage : public QWidget, public ShellPage
{
    Q_OBJECT
public:
    explicit SessionsPage(QWidget *parent = nullptr);

    QWidget *page_widget() override { return this; }
    const SessionsPageUi &ui() const { return m_ui; }
    const QList<RemoteSessionWidget *> &client_sessions() const { return m_client_sessions; }

    /// Lists a new session and makes its tab current. The caller has wired the panel.
    void add_session(RemoteSessionWidget *panel);
    void _rebuild_session_tabs();
    void _on_session_widget_closed(RemoteSessionWidget *session_widget);
    void _on_session_presentation_changed(RemoteSessionWidget *session);
    void _on_worker_disconnected(RemoteSessionWidget *session_widget, const QString &reason);

signals:
    void connect_requested();
    void loopback_test_requested();
    /// The number of open sessions, after every redraw.
    void session_count_changed(int count);
    /// A panel came back from its separate window: show page 2 and bring the window up.
    void panel_docked(RemoteSessionWidget *panel);
    /// Before a closed session leaves the list (its running transfer stops here).
    void session_leaving(RemoteSessionWidget *panel);
    /// After a session left the list.
    void sessions_changed();
    void status_message(const QString &text, int timeout_ms);

private:
    QFrame *_build_empty_card();
    static QString _peer_label(const RemoteSessionWidget *panel);

    SessionsPageUi m_ui;
    QList<RemoteSessionWidget *> m_client_sessions;
};
