#include "tests/app/panel/fake_session_host.h"

#include <QTabWidget>

#include "app/panel/remote_session_widget.h"
#include "app/session/remote_client_worker.h"

FakeSessionHost::FakeSessionHost()
{
    session_tabs = new QTabWidget;
    setCentralWidget(session_tabs);
    resize(1180, 700);
}

void FakeSessionHost::add_session(RemoteSessionWidget *panel)
{
    connect(panel, &RemoteSessionWidget::session_closed, this,
        &FakeSessionHost::_on_session_widget_closed);
    connect(panel, &RemoteSessionWidget::presentation_changed, this,
        &FakeSessionHost::_on_session_presentation_changed);
    connect(panel, &RemoteSessionWidget::open_file_transfer_requested, this,
        [this](RemoteSessionWidget *) {
            ++file_page_requests;
        });
    connect(panel, &RemoteSessionWidget::peer_renamed_or_updated, this,
        [this](const QString &id, const QString &name) {
            renames << id + QLatin1Char('=') + name;
        });
    // The panel may be gone by the time a queued end report arrives.
    const QPointer<RemoteSessionWidget> guarded(panel);
    connect(
        panel->worker(), &RemoteClientWorker::disconnected, this,
        [this, guarded](const QString &reason) {
            if (guarded)
                _on_worker_disconnected(guarded, reason);
        },
        Qt::QueuedConnection);
    client_sessions.append(panel);
    _rebuild_session_tabs();
    session_tabs->setCurrentWidget(panel);
}

void FakeSessionHost::close_all_sessions()
{
    const QList<QPointer<RemoteSessionWidget>> copy = client_sessions;
    for (const QPointer<RemoteSessionWidget> &panel : copy) {
        if (panel)
            panel->close_session();
    }
}

bool FakeSessionHost::_listed(RemoteSessionWidget *panel) const
{
    for (const QPointer<RemoteSessionWidget> &p : client_sessions) {
        if (p == panel)
            return true;
    }
    return false;
}

void FakeSessionHost::_on_session_widget_closed(RemoteSessionWidget *panel)
{
    if (!_listed(panel))
        return;
    ++closed_count;
    client_sessions.removeAll(QPointer<RemoteSessionWidget>(panel));
    _rebuild_session_tabs();
}

void FakeSessionHost::_on_session_presentation_changed(RemoteSessionWidget *panel)
{
    presentation_detached << (panel->detached_window() != nullptr);
    _rebuild_session_tabs();
    if (!panel->detached_window())
        session_tabs->setCurrentWidget(panel);
}

void FakeSessionHost::_on_worker_disconnected(RemoteSessionWidget *panel, const QString &reason)
{
    if (!_listed(panel))
        return;
    panel->_finish_session();
    status_messages << QStringLiteral("● Uzak oturum kapandı: ") + reason;
}

void FakeSessionHost::_rebuild_session_tabs()
{
    // Pages are taken off, not destroyed; adding a docked panel gives it its parent again.
    while (session_tabs->count() > 0)
        session_tabs->removeTab(0);
    detached_buttons.clear();
    for (const QPointer<RemoteSessionWidget> &panel : client_sessions) {
        if (!panel)
            continue;
        if (panel->detached_window())
            detached_buttons << panel;
        else
            session_tabs->addTab(panel, panel->channel()->peer_name());
    }
}
