// Application-wide constants, fixed once while the program loads.
#pragma once

#include <QString>
#include <QVariant>

namespace app_constants {

/// The directory of a program file with symbolic links resolved.
QString resolve_base_dir(const QString &program_file);
/// The running program's file as the system names it, usable before QCoreApplication exists.
QString running_program_file();
/// A version value as text: text unchanged, numbers in their ordinary decimal form.
QString version_text(const QVariant &version);
/// "Quorvel v" + version + " — Uzak Masaüstü".
QString compose_app_title(const QString &version);

} // namespace app_constants

/// The directory that holds the running program, symbolic links resolved.
const QString &BASE_DIR();
/// The version text of this build.
const QString &APP_VERSION();
/// The main window title.
const QString &APP_TITLE();
