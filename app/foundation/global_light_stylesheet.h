// The light look of the main window, the password prompt and the separate session windows.
#pragma once

#include <QString>

/// The Qt stylesheet those windows set on themselves; widgets take a special look by object name.
const QString &GLOBAL_LIGHT_STYLESHEET();
