#include <vector>

#include <windows.h>

#include "app/foundation/app_constants.h"

namespace app_constants {

QString running_program_file()
{
    // Paths may be longer than MAX_PATH: the buffer grows until the name fits.
    for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
        std::vector<wchar_t> buffer(size);
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
        if (length == 0)
            return {};
        if (length < size)
            return QString::fromWCharArray(buffer.data(), int(length));
    }
    return {};
}

} // namespace app_constants
