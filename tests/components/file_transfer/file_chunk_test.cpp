// The binary chunk header read back from bytes a peer sent: every length is checked against
// what is there, the offset fits a signed 64-bit file position, and the bytes are not copied.
#include <limits>

#include <QtEndian>

#include <gtest/gtest.h>

#include "components/file_transfer.h"

using namespace file_transfer;

namespace {

// id length, id, offset, length, data: any field may lie about the others.
QByteArray raw_chunk(
    int id_size, const QByteArray &id, quint64 offset, quint32 length, const QByteArray &data)
{
    QByteArray p(1, char(id_size));
    p += id;
    uchar numbers[12];
    qToBigEndian<quint64>(offset, numbers);
    qToBigEndian<quint32>(length, numbers + 8);
    p += QByteArray(reinterpret_cast<const char *>(numbers), sizeof numbers);
    return p + data;
}

} // namespace

TEST(FileChunk, MadeChunksReadBackWithoutCopy)
{
    const QString id = QStringLiteral("a1B2_-");
    for (const int length : {0, 1, 5000}) {
        QByteArray payload = make_file_chunk(id, 0x123456789aLL, length);
        const int start = file_chunk_header_size(id);
        ASSERT_EQ(payload.size(), start + length);
        for (int i = 0; i < length; ++i)
            payload[start + i] = char(i * 7);
        const std::optional<FileChunk> chunk = read_file_chunk(payload);
        ASSERT_TRUE(chunk) << length;
        EXPECT_EQ(chunk->transfer_id, id);
        EXPECT_EQ(chunk->offset, 0x123456789aLL);
        EXPECT_EQ(chunk->size(), length);
        EXPECT_EQ(chunk->data(), payload.mid(start));
        if (length > 0) {
            EXPECT_EQ(chunk->data().constData(), payload.constData() + start) << "not a copy";
        }
    }
}

TEST(FileChunk, MalformedHeadersAreRefused)
{
    const QByteArray data("veri");
    const struct
    {
        const char *what;
        QByteArray payload;
    } cases[] = {
        {"empty", QByteArray()},
        {"shorter than the fixed fields", QByteArray(12, '\0')},
        {"no id", raw_chunk(0, "", 0, 4, data)},
        {"id longer than the message", raw_chunk(200, "abc", 0, 4, data)},
        {"id with a path", raw_chunk(4, "../x", 0, 4, data)},
        {"id with a NUL", raw_chunk(3, QByteArray("a\0b", 3), 0, 4, data)},
        {"id of 65 characters", raw_chunk(65, QByteArray(65, 'a'), 0, 4, data)},
        {"offset of 2^63", raw_chunk(2, "ab", quint64(1) << 63, 4, data)},
        {"offset of 2^64 - 1", raw_chunk(2, "ab", ~quint64(0), 4, data)},
        {"length above the bytes", raw_chunk(2, "ab", 0, 5, data)},
        {"length below the bytes", raw_chunk(2, "ab", 0, 3, data)},
        {"length of 2^32 - 1", raw_chunk(2, "ab", 0, ~quint32(0), data)},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(read_file_chunk(c.payload)) << c.what;
    const std::optional<FileChunk> edge =
        read_file_chunk(raw_chunk(64, QByteArray(64, 'z'), (quint64(1) << 63) - 1, 4, data));
    ASSERT_TRUE(edge) << "the largest id and offset";
    EXPECT_EQ(edge->offset, std::numeric_limits<qint64>::max());
    EXPECT_EQ(edge->data(), data);
}
