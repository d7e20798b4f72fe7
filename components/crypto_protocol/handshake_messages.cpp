#include "components/crypto_protocol/handshake_messages.h"

#include "components/crypto_protocol.h"
#include "components/crypto_protocol/error_texts.h"
#include "components/crypto_protocol/wire_reader.h"
#include "components/crypto_protocol/wire_writer.h"

namespace crypto_protocol {

namespace {

const QByteArray MAGIC = QByteArrayLiteral("QVH1");
constexpr int KEY = 32;
constexpr int SIG = 64;
constexpr int MAX_NAME_BYTES = 512;
constexpr int MAX_MODE_BYTES = 16;
constexpr int MAX_SALT = 64;

void expect_magic(WireReader &r)
{
    if (r.fixed(MAGIC.size()) != MAGIC)
        throw protocol_error();
}

QString read_mode(WireReader &r)
{
    const QString mode = r.text(MAX_MODE_BYTES);
    if (!is_session_mode(mode))
        throw protocol_error();
    return mode;
}

} // namespace

bool is_session_mode(const QString &mode)
{
    return mode == QLatin1String("full") || mode == QLatin1String("view")
        || mode == QLatin1String("file_only");
}

QByteArray ClientHello::encode() const
{
    return WireWriter().fixed(MAGIC).fixed(ephemeral).fixed(nonce).bytes();
}

ClientHello ClientHello::parse(const QByteArray &data)
{
    WireReader r(data);
    expect_magic(r);
    ClientHello m;
    m.ephemeral = r.fixed(KEY);
    m.nonce = r.fixed(KEY);
    r.expect_end();
    return m;
}

QByteArray ServerHello::encode_unsigned() const
{
    return WireWriter().fixed(MAGIC).fixed(ephemeral).fixed(nonce).fixed(identity_key).bytes();
}

QByteArray ServerHello::encode() const
{
    return encode_unsigned() + signature;
}

ServerHello ServerHello::parse(const QByteArray &data)
{
    WireReader r(data);
    expect_magic(r);
    ServerHello m;
    m.ephemeral = r.fixed(KEY);
    m.nonce = r.fixed(KEY);
    m.identity_key = r.fixed(KEY);
    m.signature = r.fixed(SIG);
    r.expect_end();
    return m;
}

QByteArray ClientAuth::encode() const
{
    return WireWriter().fixed(identity_key).fixed(signature).bytes();
}

ClientAuth ClientAuth::parse(const QByteArray &data)
{
    WireReader r(data);
    ClientAuth m;
    m.identity_key = r.fixed(KEY);
    m.signature = r.fixed(SIG);
    r.expect_end();
    return m;
}

QByteArray PakeOffer::encode() const
{
    WireWriter w;
    w.u8(secrets.size());
    for (const PakeSlot &s : secrets)
        w.u8(s.secret).u32(quint32(s.iterations)).blob(s.salt).fixed(s.element);
    return w.bytes();
}

PakeOffer PakeOffer::parse(const QByteArray &data)
{
    WireReader r(data);
    PakeOffer m;
    const int count = r.u8();
    if (count < 1 || count > 2)
        throw protocol_error();
    for (int i = 0; i < count; ++i) {
        PakeSlot s;
        s.secret = r.u8();
        const quint32 iterations = r.u32();
        s.salt = r.blob(MAX_SALT);
        s.element = r.fixed(KEY);
        const bool known = s.secret == SLOT_SESSION || s.secret == SLOT_UNATTENDED;
        if (!known || iterations < quint32(MIN_ACCEPTED_ITERATIONS)
            || iterations > quint32(MAX_ACCEPTED_ITERATIONS) || s.salt.size() < 16
            || (i == 1 && m.secrets.at(0).secret == s.secret))
            throw protocol_error();
        s.iterations = int(iterations);
        m.secrets.append(s);
    }
    r.expect_end();
    return m;
}

QByteArray PakeReply::encode() const
{
    WireWriter w;
    w.u8(answers.size());
    for (const PakeAnswer &a : answers)
        w.fixed(a.element).fixed(a.confirmation);
    return w.bytes();
}

PakeReply PakeReply::parse(const QByteArray &data)
{
    WireReader r(data);
    PakeReply m;
    const int count = r.u8();
    if (count < 1 || count > 2)
        throw protocol_error();
    for (int i = 0; i < count; ++i) {
        PakeAnswer a;
        a.element = r.fixed(KEY);
        a.confirmation = r.fixed(KEY);
        m.answers.append(a);
    }
    r.expect_end();
    return m;
}

QByteArray PakeResult::encode() const
{
    return WireWriter().u8(secret).fixed(confirmation).bytes();
}

PakeResult PakeResult::parse(const QByteArray &data)
{
    WireReader r(data);
    PakeResult m;
    m.secret = r.u8();
    m.confirmation = r.fixed(KEY);
    r.expect_end();
    return m;
}

QByteArray ClientInfo::encode() const
{
    return WireWriter().text(name.left(128)).text(requested_mode).bytes();
}

ClientInfo ClientInfo::parse(const QByteArray &data)
{
    WireReader r(data);
    ClientInfo m;
    m.name = r.text(MAX_NAME_BYTES);
    m.requested_mode = read_mode(r);
    r.expect_end();
    return m;
}

QByteArray Admission::encode() const
{
    return WireWriter().text(granted_mode).text(host_name.left(128)).bytes();
}

Admission Admission::parse(const QByteArray &data)
{
    WireReader r(data);
    Admission m;
    m.granted_mode = read_mode(r);
    m.host_name = r.text(MAX_NAME_BYTES);
    r.expect_end();
    return m;
}

QByteArray Refusal::encode() const
{
    return WireWriter().u8(code).bytes();
}

Refusal Refusal::parse(const QByteArray &data)
{
    WireReader r(data);
    Refusal m;
    m.code = r.u8();
    r.expect_end();
    return m;
}

// The wire codes are fixed by the protocol document; the enum's order is not.
int refusal_code(ErrorReason reason)
{
    switch (reason) {
    case ErrorReason::WrongPassword:
        return 1;
    case ErrorReason::RateLimited:
        return 3;
    case ErrorReason::Timeout:
        return 4;
    case ErrorReason::ProtocolError:
        return 5;
    case ErrorReason::SessionPasswordRetired:
        return 6;
    case ErrorReason::ControllerKeyRequired:
        return 7;
    default:
        return 2;
    }
}

ErrorReason refusal_reason(int code)
{
    switch (code) {
    case 1:
        return ErrorReason::WrongPassword;
    case 3:
        return ErrorReason::RateLimited;
    case 4:
        return ErrorReason::Timeout;
    case 5:
        return ErrorReason::ProtocolError;
    case 6:
        return ErrorReason::SessionPasswordRetired;
    case 7:
        return ErrorReason::ControllerKeyRequired;
    default:
        return ErrorReason::RefusedByHost;
    }
}

} // namespace crypto_protocol
