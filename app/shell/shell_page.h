// ShellPage - what the main window needs of each page it hosts. A page is built as
// XxxPage(AppHub &hub, QWidget *parent) and usually is the widget it returns.
#pragma once

#include <optional>

#include <QString>
#include <QVector>

#include "app/shell/app_hub.h"
#include "app/shell/approval_holder.h"

struct HostAccessChoice;
struct LocalAccessUi;
class QBoxLayout;
class QWidget;
class RemoteSessionWidget;

class ShellPage
{
public:
    virtual ~ShellPage() = default;

    /// The page's root; the shell puts it into a scroll area of the page stack. It must live
    /// as long as the page object (normally it is the page object itself).
    virtual QWidget *page_widget() = 0;
    /// Card rows that may turn into columns when the window is narrow, in the order judged.
    virtual QVector<QBoxLayout *> responsive_rows() const { return {}; }
    /// The first fill, once, after every page is built (directory, local files, audit log).
    virtual void first_fill() { }

    /// A new outgoing session was listed; the page may connect to its signals.
    virtual void on_session_added(RemoteSessionWidget *panel) { Q_UNUSED(panel) }
    /// The session is about to leave the list; a running transfer of it stops here.
    virtual void before_session_removed(RemoteSessionWidget *panel) { Q_UNUSED(panel) }
    /// The list of sessions or a session's name changed (also once after the first fill).
    virtual void on_sessions_changed() { }
    /// Saved machines, names or pins changed.
    virtual void on_contacts_changed() { }

    /// Directory only: saves a target typed on the connection centre.
    virtual void save_typed_target(const QString &) { }

    /// Connection centre only: the widgets the status tick writes.
    virtual const LocalAccessUi *local_access() const { return nullptr; }
    /// Connection centre only: opens a session to this machine itself (the empty-state card).
    virtual void start_loopback_test() { }
    /// Connection centre only: the routes of AppHub with the same names.
    virtual void start_remote_connection(const QString &, const QString &, const QString &) { }
    virtual void connect_form_target(const QString &) { }
    virtual std::optional<ConnectPromptAnswer> ask_connect_password(
        const QString &, const QString &, const QString &)
    {
        return std::nullopt;
    }
    virtual QBoxLayout *quick_access_row() const { return nullptr; }
    /// Connection centre only: applies the security page's incoming-access choices.
    virtual void apply_host_security_policy(const HostAccessChoice &choice) { Q_UNUSED(choice) }
    /// Connection centre only: asks the local user about an incoming connection and answers
    /// the holder. A page without the question refuses.
    virtual void ask_incoming_approval(const QString &client_id, const QString &client_text,
        const QString &mode, const ApprovalHolderPtr &holder)
    {
        Q_UNUSED(client_id)
        Q_UNUSED(client_text)
        Q_UNUSED(mode)
        holder->answer(false);
    }
};
