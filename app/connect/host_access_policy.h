// HostAccessPolicy - keeps the running host server in step with what the local user chooses:
// who may come in and with which rights, and the temporary session password. Both changes
// are recorded in the audit log; no password ever is.
#pragma once

#include <QString>

#include "app/shell/host_access_choice.h"

class AppHub;
class IncomingApproval;
class QLineEdit;

class HostAccessPolicy
{
public:
    HostAccessPolicy(AppHub &hub, IncomingApproval &approval);

    /// Applies all four choices to the host server, then writes one audit record.
    void _on_host_security_policy_changed(const HostAccessChoice &choice);
    /// A new temporary password for the window and the host server, shown in field.
    void _regenerate_session_password(QLineEdit *field);

private:
    AppHub &m_hub;
    IncomingApproval &m_approval;
};
