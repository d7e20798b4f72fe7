// The streaming SHA-256 gives the standard digests, whether fed in pieces or from a device.
#include <QBuffer>
#include <QCryptographicHash>

#include <gtest/gtest.h>

#include "components/crypto_protocol.h"

using crypto_protocol::Sha256Stream;

TEST(Sha256Stream, KnownDigests)
{
    const struct
    {
        QByteArray data;
        const char *hex;
    } rows[] = {
        {QByteArray(), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {QByteArray("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    };
    for (const auto &r : rows) {
        Sha256Stream s;
        s.add(r.data);
        EXPECT_EQ(s.result().toHex().toStdString(), r.hex);
    }
}

TEST(Sha256Stream, PiecesAndDevicesGiveTheWholeDigest)
{
    // Longer than one read block of the device path, and not a multiple of it.
    QByteArray data(3 * 1024 * 1024 + 17, Qt::Uninitialized);
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 31 + (i >> 11));
    const QByteArray whole = QCryptographicHash::hash(data, QCryptographicHash::Sha256);

    Sha256Stream pieces;
    for (int at = 0; at < data.size(); at += 65537)
        pieces.add(data.mid(at, 65537));
    EXPECT_EQ(pieces.result(), whole);

    QBuffer device(&data);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    Sha256Stream from_device;
    EXPECT_TRUE(from_device.add(device));
    EXPECT_EQ(from_device.result(), whole);
}
