// The directory's logging category, "qv.directory": records that cannot be shown as they are.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lc_directory)
