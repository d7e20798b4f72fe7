// Owner-only files for secrets and settings: a folder made 0700, files written 0600 through a
// temporary file and rename(2), so a crash leaves either the old or the new content.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace crypto_protocol {

/// Creates the folder (and parents) if needed and makes it 0700. Throws SecurityError.
void ensure_private_dir(const QString &dir);
/// Replaces path with data, mode 0600, atomically. Throws SecurityError.
void write_private_file(const QString &path, const QByteArray &data);
/// The file's bytes, or no value when it does not exist. Throws SecurityError when it
/// exists but cannot be read.
std::optional<QByteArray> read_private_file(const QString &path);
/// Renames a damaged file to "<path>.damaged-<UTC time>" and returns the new path, or an
/// empty text when even that failed.
QString move_aside(const QString &path);

} // namespace crypto_protocol
