#include "components/crypto_protocol/wire_reader.h"

#include <QTextCodec>

#include "components/crypto_protocol.h"
#include "components/crypto_protocol/error_texts.h"

namespace crypto_protocol {

WireReader::WireReader(const QByteArray &data)
    : m_data(data)
{
}

const char *WireReader::take(int size)
{
    if (size < 0 || size > m_data.size() - m_pos)
        throw protocol_error();
    const char *p = m_data.constData() + m_pos;
    m_pos += size;
    return p;
}

int WireReader::u8()
{
    return static_cast<unsigned char>(*take(1));
}

int WireReader::u16()
{
    const auto *p = reinterpret_cast<const unsigned char *>(take(2));
    return (p[0] << 8) | p[1];
}

quint32 WireReader::u32()
{
    const auto *p = reinterpret_cast<const unsigned char *>(take(4));
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}

QByteArray WireReader::fixed(int size)
{
    const char *p = take(size);
    return QByteArray(p, size);
}

QByteArray WireReader::blob(int max_size)
{
    const int size = u16();
    if (size > max_size)
        throw protocol_error();
    return fixed(size);
}

QString WireReader::text(int max_bytes)
{
    const QByteArray raw = blob(max_bytes);
    QTextCodec::ConverterState state;
    const QString out =
        QTextCodec::codecForMib(106)->toUnicode(raw.constData(), raw.size(), &state);
    if (state.invalidChars > 0 || state.remainingChars > 0)
        throw protocol_error();
    return out;
}

void WireReader::expect_end() const
{
    if (m_pos != m_data.size())
        throw protocol_error();
}

} // namespace crypto_protocol
