// The texts of the user's autostart entries for a program: an XDG autostart desktop entry and
// a systemd user unit, each with the program path quoted by its format's own rules.
#pragma once

#include <QByteArray>
#include <QString>

namespace r17_remote_agent {

/// The program path as the Exec key of a desktop entry wants it: quoted, with the characters
/// the format reserves escaped, "%" doubled.
QString desktop_exec_quote(const QString &program);
/// The program path as systemd's ExecStart wants it: quoted, with "\", "\"", "%" and "$"
/// escaped.
QString systemd_exec_quote(const QString &program);
QByteArray desktop_entry(const QString &program);
QByteArray systemd_unit(const QString &program);

} // namespace r17_remote_agent
