#include "components/crypto_protocol/wire_writer.h"

namespace crypto_protocol {

WireWriter &WireWriter::u8(int value)
{
    m_out.append(char(value & 0xFF));
    return *this;
}

WireWriter &WireWriter::u16(int value)
{
    m_out.append(char((value >> 8) & 0xFF));
    m_out.append(char(value & 0xFF));
    return *this;
}

WireWriter &WireWriter::u32(quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        m_out.append(char((value >> shift) & 0xFF));
    return *this;
}

WireWriter &WireWriter::fixed(const QByteArray &bytes)
{
    m_out.append(bytes);
    return *this;
}

WireWriter &WireWriter::blob(const QByteArray &bytes)
{
    // Callers keep handshake fields far below 64 KiB; a longer one would be a programming error.
    const QByteArray cut = bytes.left(0xFFFF);
    u16(cut.size());
    m_out.append(cut);
    return *this;
}

WireWriter &WireWriter::text(const QString &text)
{
    return blob(text.toUtf8());
}

} // namespace crypto_protocol
