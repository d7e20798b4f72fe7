// SecurityAuditPage - page 5: the incoming-access policy widgets (their changes go to the
// connection centre by a signal), the folder remote file work is limited to, and the
// most recent audit records. Nothing here is stored; every start shows the same values.
// GUI thread only.
#pragma once

#include <QWidget>

#include "app/security/security_audit_ui.h"
#include "app/shell/host_access_choice.h"
#include "app/shell/shell_page.h"

class AppHub;
class QFrame;

class SecurityAuditPage : public QWidget, public ShellPage
{
    Q_OBJECT
public:
    SecurityAuditPage(AppHub &hub, QWidget *parent = nullptr);

    const SecurityAuditUi &ui() const { return m_ui; }

    /// Reloads the audit view from the audit log: the 120 most recent records, as plain text.
    void _refresh_audit_table();

    // ShellPage
    QWidget *page_widget() override { return this; }
    void first_fill() override { _refresh_audit_table(); }

signals:
    /// Any one of the policy widgets changed: all four values, which the connection centre
    /// applies to the host server.
    void host_security_policy_changed(const HostAccessChoice &choice);

private:
    void _build_tab_security_audit();
    QFrame *_build_policy_card();
    QFrame *_build_audit_card();
    void _wire_policy_widgets();
    /// Hands all four policy widgets' values on, after any one of them changed.
    void _on_policy_widget_changed();

    AppHub &m_hub;
    SecurityAuditUi m_ui;
};
