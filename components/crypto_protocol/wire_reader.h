// WireReader - reads a handshake message body written by WireWriter. Any short, overlong or
// malformed field throws SecurityError (protocol error); nothing is read past the end.
#pragma once

#include <QByteArray>
#include <QString>

namespace crypto_protocol {

class WireReader
{
public:
    explicit WireReader(const QByteArray &data);

    int u8();
    int u16();
    quint32 u32();
    QByteArray fixed(int size);
    /// A length-prefixed byte string of at most max_size bytes.
    QByteArray blob(int max_size);
    /// Length-prefixed UTF-8 text of at most max_bytes bytes; invalid UTF-8 throws.
    QString text(int max_bytes);
    /// Throws unless every byte was read.
    void expect_end() const;

private:
    const char *take(int size);

    QByteArray m_data;
    int m_pos = 0;
};

} // namespace crypto_protocol
