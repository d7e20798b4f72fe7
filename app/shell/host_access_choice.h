// HostAccessChoice - the incoming-access choices the security page holds and the connection
// centre applies to the host server.
#pragma once

#include <QString>

struct HostAccessChoice
{
    /// "full", "view" or "file_only"; empty means "full".
    QString mode;
    bool require_approval = false;
    bool allow_remote_shell = false;
    bool allow_unattended_setup = false;
};
