#include "components/r17_remote_agent/zip_writer.h"

#include <memory>

#include <zip.h>

#include "components/r17_remote_agent/zip_file_name.h"

namespace r17_remote_agent {

namespace {

// Fast deflate: the archive holds the agent program, and the window waits for the build.
constexpr zip_uint32_t DEFLATE_LEVEL = 1;
// The file types of Unix modes, which the archive stores for every system.
constexpr zip_uint32_t UNIX_DIRECTORY = 0040000;
constexpr zip_uint32_t UNIX_REGULAR_FILE = 0100000;

struct ArchiveCloser
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

QString libzip_error(zip_t *archive)
{
    return QString::fromLocal8Bit(zip_strerror(archive));
}

zip_int64_t add_entry(zip_t *archive, const ZipWriter::Entry &entry)
{
    const QByteArray name = entry.name.toUtf8();
    if (entry.source_path.isEmpty())
        return zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
    const QByteArray source = zip_file_name(entry.source_path);
    zip_source_t *data = zip_source_file(archive, source.constData(), 0, -1);
    if (!data)
        return -1;
    const zip_int64_t index = zip_file_add(archive, name.constData(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0)
        zip_source_free(data);
    return index;
}

bool set_attributes(zip_t *archive, zip_int64_t index, const ZipWriter::Entry &entry)
{
    const zip_uint32_t type = entry.source_path.isEmpty() ? UNIX_DIRECTORY : UNIX_REGULAR_FILE;
    const auto i = static_cast<zip_uint64_t>(index);
    if (zip_file_set_external_attributes(
            archive, i, 0, ZIP_OPSYS_UNIX, (type | (entry.mode & 07777)) << 16)
        != 0)
        return false;
    return entry.source_path.isEmpty()
        || zip_set_file_compression(archive, i, ZIP_CM_DEFLATE, DEFLATE_LEVEL) == 0;
}

} // namespace

bool ZipWriter::write(const QString &zip_path, const QVector<Entry> &entries)
{
    int code = 0;
    ArchivePtr archive(zip_open(zip_file_name(zip_path).constData(), ZIP_CREATE | ZIP_EXCL, &code));
    if (!archive) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, code);
        m_error = QStringLiteral("ZIP arşivi açılamadı: %1 (%2)")
                      .arg(zip_path, QString::fromLocal8Bit(zip_error_strerror(&reason)));
        zip_error_fini(&reason);
        return false;
    }
    for (const Entry &entry : entries) {
        const zip_int64_t index = add_entry(archive.get(), entry);
        if (index < 0 || !set_attributes(archive.get(), index, entry)) {
            m_error = QStringLiteral("ZIP arşivine eklenemedi: %1 (%2)")
                          .arg(entry.name, libzip_error(archive.get()));
            return false;
        }
    }
    // The files are read and compressed here; libzip writes a temporary file and renames it
    // only when everything went in.
    if (zip_close(archive.get()) != 0) {
        m_error = QStringLiteral("ZIP arşivi yazılamadı: %1 (%2)")
                      .arg(zip_path, libzip_error(archive.get()));
        return false;
    }
    archive.release();
    return true;
}

} // namespace r17_remote_agent
