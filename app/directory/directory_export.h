// DirectoryExport - the directory backup file: this machine's ID and name, the groups and the
// saved machines in their stored key order, as pretty-printed UTF-8 JSON. No password leaves
// in it, and writing replaces an older backup only once the new one is complete on disk.
#pragma once

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include "components/crypto_protocol.h"

class DirectoryExport
{
public:
    struct Content
    {
        QDateTime exported_at;
        QString device_id;
        QString device_name;
        QStringList groups;
        QVector<crypto_protocol::OrderedRecord> contacts;
    };

    /// The file's text: two-space indent, members in their fixed or stored order, non-ASCII
    /// as itself, lines ended by newline, no line break at the end. Every record's "password"
    /// is written empty.
    static QByteArray to_json(const Content &content, const QByteArray &newline);
    /// The platform's text line ending.
    static QByteArray native_newline();

    /// Writes bytes to path atomically. Returns the Turkish reason on failure; the file at
    /// path is then as it was.
    static std::optional<QString> write(const QString &path, const QByteArray &bytes);
};
