// file_table_probe - what the file page's tests do as a person would: find a row by the name
// of its entry, answer the next text question.
#pragma once

#include <QString>

class QTableWidget;

namespace file_table_probe {

/// The row whose entry has this name; -1 when none has.
int row_named(const QTableWidget *table, const QString &name);
/// Types text into the next input dialog that opens and accepts it.
void answer_next_input(const QString &text);

} // namespace file_table_probe
