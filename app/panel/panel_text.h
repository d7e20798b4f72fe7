// panel_text - how the session panel turns remote values into text it can show safely.
#pragma once

#include <QJsonValue>
#include <QString>

class QTextEdit;

namespace panel_text {

/// A JSON value as the peer meant it: text unchanged, whole numbers without a fraction, other
/// numbers in shortest decimal form; missing or null values give `fallback`.
QString display_text(const QJsonValue &value, const QString &fallback = {});
/// True for true, a non-zero number, a non-empty text, list or object.
bool json_truthy(const QJsonValue &value);
/// `text` with every character but ASCII letters, digits, '.', '-' and '_' replaced by '_', so it
/// can stand inside a file name without naming another folder.
QString file_name_safe(const QString &text);
/// Appends one paragraph of literal text; markup in it is never interpreted.
void append_plain_paragraph(QTextEdit *view, const QString &text);
/// Appends one paragraph of the application's own rich text.
void append_rich_paragraph(QTextEdit *view, const QString &html);

} // namespace panel_text
