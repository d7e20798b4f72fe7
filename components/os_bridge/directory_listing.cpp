#include <QDir>
#include <QFileInfo>

#include "components/os_bridge.h"

namespace os_bridge {

namespace {

QVector<DirectoryEntry> read_entries(const QDir &dir)
{
    QVector<DirectoryEntry> entries;
    // Hidden files are listed too: the pane is for moving files, and dot-files are files.
    const auto infos =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
            QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
    entries.reserve(infos.size());
    for (const QFileInfo &info : infos) {
        DirectoryEntry entry;
        entry.name = info.fileName();
        entry.path = info.absoluteFilePath();
        entry.is_dir = info.isDir();
        entry.size = entry.is_dir ? 0 : info.size();
        entries.append(entry);
    }
    return entries;
}

} // namespace

DirectoryListing list_directory_entries(const QString &path)
{
    DirectoryListing listing;
    QFileInfo target(path.isEmpty() ? QDir::homePath() : path);
    if (target.exists() && !target.isDir()) {
        // A file names the folder that holds it; that folder is what the pane can show.
        target = QFileInfo(target.absolutePath());
    }
    listing.path = QDir::cleanPath(target.absoluteFilePath());
    if (!target.exists()) {
        listing.error = QStringLiteral("Klasör bulunamadı: %1").arg(listing.path);
        return listing;
    }
    if (!target.isReadable() || !target.isExecutable()) {
        listing.error = QStringLiteral("Klasör okunamadı: %1").arg(listing.path);
        return listing;
    }
    listing.entries = read_entries(QDir(listing.path));
    return listing;
}

} // namespace os_bridge
