// Owner-only files for secrets and settings: a private folder, private files written through a
// temporary file that replaces the old one in one step, so a crash leaves the old or the new.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace crypto_protocol {

/// Creates the folder (and parents) if needed and makes it owner-only. Throws SecurityError.
void ensure_private_dir(const QString &dir);
/// Replaces path with data, owner-only, atomically. Throws SecurityError.
void write_private_file(const QString &path, const QByteArray &data);
/// The file's bytes, or no value when it does not exist. Throws SecurityError when it
/// exists but cannot be read.
std::optional<QByteArray> read_private_file(const QString &path);
/// How the system keeps such a file to its owner, in Turkish ("izin 0600" on POSIX).
QString owner_only_rights_text();
/// Renames a damaged file to "<path>.damaged-<UTC time>" and returns the new path, or an
/// empty text when even that failed.
QString move_aside(const QString &path);

} // namespace crypto_protocol
