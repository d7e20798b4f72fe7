// FakeSessionHost - a stand-in for the main window around session panels: lists them, docks
// the docked ones as tabs, ends a panel when its worker reports the end, and records what the
// panels told it.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

class QTabWidget;
class RemoteSessionWidget;

class FakeSessionHost : public QMainWindow
{
    Q_OBJECT
public:
    FakeSessionHost();

    /// Wires the panel as the connect flow does, lists it and shows it as the current tab.
    void add_session(RemoteSessionWidget *panel);
    /// The real close: every listed panel is closed, the list iterated as a copy.
    void close_all_sessions();

    QTabWidget *session_tabs = nullptr;
    QList<QPointer<RemoteSessionWidget>> client_sessions;
    /// Panels shown on the sessions page only as a button for their separate window.
    QList<RemoteSessionWidget *> detached_buttons;
    int closed_count = 0;
    /// For each presentation change: whether the panel had a separate window at that moment.
    QList<bool> presentation_detached;
    int file_page_requests = 0;
    QStringList renames;
    QStringList status_messages;

private:
    bool _listed(RemoteSessionWidget *panel) const;
    void _on_session_widget_closed(RemoteSessionWidget *panel);
    void _on_session_presentation_changed(RemoteSessionWidget *panel);
    void _on_worker_disconnected(RemoteSessionWidget *panel, const QString &reason);
    void _rebuild_session_tabs();
};
