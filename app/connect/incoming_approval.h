// IncomingApproval - asks the local user whether an operator who logs in with the temporary
// password may come in. The host server asks on its own thread; the question is shown on the
// GUI thread, the server thread waits with a bound, and a question nobody answered in time
// closes when the wait ends, so that no late Yes is offered that would admit nobody.
#pragma once

#include <chrono>
#include <memory>

#include <QObject>
#include <QString>

#include "app/shell/approval_holder.h"
#include "components/network_engine.h"

class QWidget;

class IncomingApproval : public QObject
{
    Q_OBJECT
public:
    /// timeout bounds each wait of the server thread (APPROVAL_TIMEOUT_SECS in the application).
    IncomingApproval(
        QWidget *dialog_parent, std::chrono::milliseconds timeout, QObject *parent = nullptr);
    ~IncomingApproval() override;

    /// The callback for the host server. It may run, and outlive this object, on any thread
    /// but the GUI thread; once this object is gone it refuses at once.
    network_engine::R17HostServer::ApprovalCallback callback() const;

    /// GUI thread: shows the question and answers the holder. Returns at once; the box closes
    /// by itself when the holder is settled elsewhere.
    void _show_incoming_approval_dialog(const QString &client_id, const QString &client_text,
        const QString &mode, const ApprovalHolderPtr &holder);

    /// The question's text, with the mode's label.
    static QString question_text(
        const QString &client_id, const QString &client_text, const QString &mode);

private:
    struct Link;
    QWidget *m_dialog_parent;
    std::shared_ptr<Link> m_link;
};
