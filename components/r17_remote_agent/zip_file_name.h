// The form in which libzip takes a file name on this system.
#pragma once

#include <QByteArray>
#include <QString>

namespace r17_remote_agent {

/// path as libzip's file functions read it: the local encoding on POSIX, UTF-8 on Windows.
QByteArray zip_file_name(const QString &path);

} // namespace r17_remote_agent
