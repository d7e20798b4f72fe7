// r17_build_info - the version text of this build.
#pragma once

namespace r17_build_info {

/// The version text shown in the title and the sidebar.
extern const char *const VERSION;

} // namespace r17_build_info
