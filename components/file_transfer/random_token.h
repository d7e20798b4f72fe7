// Random names for transfers and their temporary files, from the system's CSPRNG.
#pragma once

#include <QString>

namespace file_transfer {

/// 32 hex digits (128 random bits).
QString random_token();

} // namespace file_transfer
