#include <cstring>
#include <limits>

#include <QtEndian>

#include "components/file_transfer.h"

namespace file_transfer {

namespace {

constexpr int ID_LENGTH_BYTES = 1;
constexpr int OFFSET_BYTES = 8;
constexpr int LENGTH_BYTES = 4;
constexpr int FIXED_BYTES = ID_LENGTH_BYTES + OFFSET_BYTES + LENGTH_BYTES;

} // namespace

QByteArray FileChunk::data() const
{
    return QByteArray::fromRawData(payload.constData() + data_start, size());
}

int file_chunk_header_size(const QString &transfer_id)
{
    return FIXED_BYTES + transfer_id.size();
}

QByteArray make_file_chunk(const QString &transfer_id, qint64 offset, int length)
{
    const QByteArray id = transfer_id.toLatin1();
    QByteArray payload(FIXED_BYTES + id.size() + length, Qt::Uninitialized);
    auto *p = reinterpret_cast<uchar *>(payload.data());
    p[0] = uchar(id.size());
    memcpy(p + ID_LENGTH_BYTES, id.constData(), size_t(id.size()));
    qToBigEndian<quint64>(quint64(offset), p + ID_LENGTH_BYTES + id.size());
    qToBigEndian<quint32>(quint32(length), p + ID_LENGTH_BYTES + id.size() + OFFSET_BYTES);
    return payload;
}

std::optional<FileChunk> read_file_chunk(const QByteArray &payload)
{
    if (payload.size() < FIXED_BYTES)
        return std::nullopt;
    const auto *p = reinterpret_cast<const uchar *>(payload.constData());
    const int id_size = p[0];
    // Each length is checked against what is really there before anything behind it is read.
    if (id_size == 0 || payload.size() - FIXED_BYTES < id_size)
        return std::nullopt;
    FileChunk chunk;
    chunk.transfer_id = QString::fromLatin1(payload.constData() + ID_LENGTH_BYTES, id_size);
    const quint64 offset = qFromBigEndian<quint64>(p + ID_LENGTH_BYTES + id_size);
    const quint32 length = qFromBigEndian<quint32>(p + ID_LENGTH_BYTES + id_size + OFFSET_BYTES);
    chunk.data_start = FIXED_BYTES + id_size;
    if (!is_valid_transfer_id(chunk.transfer_id)
        || offset > quint64(std::numeric_limits<qint64>::max())
        || length != quint32(payload.size() - chunk.data_start))
        return std::nullopt;
    chunk.offset = qint64(offset);
    chunk.payload = payload;
    return chunk;
}

} // namespace file_transfer
