// ProgramFolderGuard - whether a folder of programs is fit to be run by the system account:
// no one but the system, the administrators and the installer service may change what is in
// it, nor rename it or a folder above it. A service started from a folder its user can write
// to would hand that user the system account.
#pragma once

#include <QString>

namespace r17_remote_agent {

class ProgramFolderGuard
{
public:
    /// The first file or folder (folder, what it holds, or a folder above it) that others may
    /// change; empty when there is none. A file whose access list cannot be read counts as
    /// changeable.
    static QString first_writable_by_others(const QString &folder);
};

} // namespace r17_remote_agent
