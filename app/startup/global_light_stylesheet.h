// The light look of the main window, the password prompt and the separate session windows.
#pragma once

/// The Qt stylesheet those windows set on themselves; widgets take a special look by object name.
extern const char GLOBAL_LIGHT_STYLESHEET[];
