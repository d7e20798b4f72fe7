// Audit text helpers - how one audit record becomes one line of the log and back. A record is
// "time | kind | title | detail"; the logger escapes what it is given so that no text, from
// this machine or another, can end a line or put a separator where it does not belong.
#pragma once

#include <QJsonObject>
#include <QString>

namespace network_engine {

/// Separator between the fields of a record, and between the parts of a detail.
inline constexpr char AUDIT_SEPARATOR[] = " | ";

/// Whether "|" is escaped too: always in a single value, never in a detail a caller composed
/// from its own parts.
enum class AuditEscape { KeepSeparators, Separators };

/// text with backslash, "|" (as asked), line breaks, control characters and invisible format
/// characters (zero-width, direction marks) written as visible escapes ("\\", "\|", "\n",
/// "\u200B"), so the record keeps every character. Beyond max_chars of output the rest is left
/// out and "…(+N)" tells how many characters were left out; cut, when given, says whether.
QString audit_escape(const QString &text, AuditEscape mode, int max_chars, bool *cut = nullptr);

/// A written line as read_recent hands it out: "raw" always; "time", "kind", "title" and
/// "detail" (as written, escapes kept) when the line has the record's form.
QJsonObject parse_audit_line(const QString &line);

} // namespace network_engine
