// Fuzzes what a peer can put on the wire: the sealed-frame decoder and every login message
// parser. The first byte picks the target. Each must either succeed or throw SecurityError.
#include <cstddef>
#include <cstdint>

#include "components/crypto_protocol.h"
#include "components/crypto_protocol/handshake_messages.h"
#include "components/crypto_protocol/identity_signer.h"
#include "components/crypto_protocol/record_opener.h"
#include "components/crypto_protocol/record_sealer.h"

using namespace crypto_protocol;

namespace {

const QByteArray KEY(32, '\x5a');

// A valid sealed frame with the fuzz bytes as payload, then the input itself as a frame:
// the first must open, the second exercises lengths and tags.
void frames(const QByteArray &data)
{
    RecordSealer sealer(KEY);
    RecordOpener opener(KEY);
    const QByteArray frame = sealer.seal(MSG_CHAT, data.left(4096));
    const auto *f = reinterpret_cast<const unsigned char *>(frame.constData());
    const Packet p = opener.open(f, frame.mid(RecordOpener::PREFIX_BYTES));
    if (p.payload != data.left(4096) || p.type != MSG_CHAT)
        __builtin_trap();
    if (data.size() < RecordOpener::PREFIX_BYTES)
        return;
    RecordOpener fresh(KEY);
    fresh.open(reinterpret_cast<const unsigned char *>(data.constData()),
        data.mid(RecordOpener::PREFIX_BYTES));
}

void messages(int which, const QByteArray &data)
{
    switch (which % 9) {
    case 0:
        ClientHello::parse(data);
        break;
    case 1: {
        const ServerHello h = ServerHello::parse(data);
        IdentitySigner::verify(h.identity_key, data, h.signature);
        break;
    }
    case 2:
        ClientAuth::parse(data);
        break;
    case 3:
        PakeOffer::parse(data);
        break;
    case 4:
        PakeReply::parse(data);
        break;
    case 5:
        PakeResult::parse(data);
        break;
    case 6:
        ClientInfo::parse(data);
        break;
    case 7:
        Admission::parse(data);
        break;
    default:
        Refusal::parse(data);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray data(reinterpret_cast<const char *>(bytes) + 1, int(size - 1));
    try {
        if (bytes[0] < 32)
            frames(data);
        else
            messages(bytes[0], data);
    } catch (const SecurityError &) {
        // Refusing bad input is the expected outcome.
    }
    return 0;
}
