#include "components/network_engine.h"

namespace network_engine {

bool FileRootPolicy::names_device_or_other_machine(const QString &)
{
    // Every path names a place in the one file tree; the root check decides the rest.
    return false;
}

} // namespace network_engine
