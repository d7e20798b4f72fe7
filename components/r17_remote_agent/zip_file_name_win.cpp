#include <QDir>

#include "components/r17_remote_agent/zip_file_name.h"

namespace r17_remote_agent {

QByteArray zip_file_name(const QString &path)
{
    // libzip turns its char file names into UTF-16 from UTF-8 on Windows, so a name outside
    // the ANSI code page ("Müşteri" on a Western system) still reaches the file.
    return QDir::toNativeSeparators(path).toUtf8();
}

} // namespace r17_remote_agent
