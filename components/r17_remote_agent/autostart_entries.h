// The texts of the user's autostart entries for a program: an XDG autostart desktop entry and
// a systemd user unit, each with the program path quoted by its format's own rules. A path
// with a control character in it (a line break would start a line of its own in either
// file) has no entry at all.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace r17_remote_agent {

/// The program path as the Exec key of a desktop entry wants it: quoted, with the characters
/// the format reserves escaped, "%" doubled. No value when the path holds a control character.
std::optional<QString> desktop_exec_quote(const QString &program);
/// The program path as systemd's ExecStart wants it: quoted, with "\", "\"", "%" and "$"
/// escaped. No value when the path holds a control character.
std::optional<QString> systemd_exec_quote(const QString &program);
std::optional<QByteArray> desktop_entry(const QString &program);
std::optional<QByteArray> systemd_unit(const QString &program);

} // namespace r17_remote_agent
