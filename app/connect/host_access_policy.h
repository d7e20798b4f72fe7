// HostAccessPolicy - keeps the running host server in step with what the local user chooses:
// who may come in and with which rights, and the temporary session password. Both changes
// are recorded in the audit log; no password ever is.
#pragma once

#include <QString>

class AppHub;
class IncomingApproval;
class QLineEdit;

/// The incoming-access choices of the security page.
struct HostAccessChoice
{
    /// "full", "view" or "file_only"; empty means "full".
    QString mode;
    bool require_approval = false;
    bool allow_remote_shell = false;
    bool allow_unattended_setup = false;
};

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
