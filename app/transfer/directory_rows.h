// DirectoryRows - how both panes show a folder listing: one row per entry in the listed order,
// the entry record itself on the first cell for every later use of the row.
#pragma once

#include <QJsonObject>
#include <QVector>

#include "app/session/session_messages.h"

class QTableWidget;

class DirectoryRows
{
public:
    /// Fills the table; entries without a name are left out.
    static void fill(QTableWidget *table, const QVector<session_messages::FileEntry> &entries);
    /// "1,024 B" for 1024.
    static QString size_text(qint64 size);
    static QJsonObject entry_record(const session_messages::FileEntry &entry);
};
