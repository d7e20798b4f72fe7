// WireWriter - builds the binary body of a handshake message: big-endian integers and
// length-prefixed fields.
#pragma once

#include <QByteArray>
#include <QString>

namespace crypto_protocol {

class WireWriter
{
public:
    WireWriter &u8(int value);
    WireWriter &u16(int value);
    WireWriter &u32(quint32 value);
    /// Raw bytes with no length; the reader must know the size.
    WireWriter &fixed(const QByteArray &bytes);
    /// A byte string prefixed with its 16-bit length.
    WireWriter &blob(const QByteArray &bytes);
    /// UTF-8 text prefixed with its 16-bit length.
    WireWriter &text(const QString &text);
    const QByteArray &bytes() const { return m_out; }

private:
    QByteArray m_out;
};

} // namespace crypto_protocol
