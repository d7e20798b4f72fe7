#include "app/foundation/app_constants.h"

namespace app_constants {

QString running_program_file()
{
    // The link names the running program whatever the process was started as.
    return QStringLiteral("/proc/self/exe");
}

} // namespace app_constants
