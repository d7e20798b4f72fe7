#include "app/transfer/directory_rows.h"

#include <QTableWidget>
#include <QTableWidgetItem>

void DirectoryRows::fill(QTableWidget *table, const QVector<session_messages::FileEntry> &entries)
{
    QVector<session_messages::FileEntry> shown;
    shown.reserve(entries.size());
    for (const session_messages::FileEntry &e : entries) {
        if (!e.name.isEmpty())
            shown.append(e);
    }
    table->setRowCount(shown.size());
    for (int row = 0; row < shown.size(); ++row) {
        const session_messages::FileEntry &e = shown.at(row);
        auto *name =
            new QTableWidgetItem((e.is_dir ? QStringLiteral("▸ ") : QStringLiteral("• ")) + e.name);
        name->setData(Qt::UserRole, entry_record(e));
        table->setItem(row, 0, name);
        table->setItem(row, 1,
            new QTableWidgetItem(e.is_dir ? QStringLiteral("Klasör") : QStringLiteral("Dosya")));
        table->setItem(
            row, 2, new QTableWidgetItem(e.is_dir ? QStringLiteral("-") : size_text(e.size)));
    }
}

QString DirectoryRows::size_text(qint64 size)
{
    QString digits = QString::number(size < 0 ? -size : size);
    for (int at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return (size < 0 ? QStringLiteral("-") : QString()) + digits + QStringLiteral(" B");
}

QJsonObject DirectoryRows::entry_record(const session_messages::FileEntry &entry)
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), entry.name);
    o.insert(QStringLiteral("path"), entry.path);
    o.insert(QStringLiteral("is_dir"), entry.is_dir);
    o.insert(QStringLiteral("size"), double(entry.size));
    return o;
}
