#include <QFile>

#include "components/r17_remote_agent/zip_file_name.h"

namespace r17_remote_agent {

QByteArray zip_file_name(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace r17_remote_agent
