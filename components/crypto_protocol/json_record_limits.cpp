// How large each kind of JSON session record may be. Each bound is what its largest honest
// record needs with room to spare, far below the 16 MiB frame: a record is parsed whole, and a
// few megabytes of tiny objects already cost a parser hundreds of megabytes.
#include "components/crypto_protocol.h"

namespace crypto_protocol {

namespace {

constexpr int KIB = 1024;
constexpr int MIB = 1024 * KIB;

} // namespace

int max_json_record_bytes(int type)
{
    switch (type) {
    case MSG_VIDEO_CONFIG:
    case MSG_SET_UNATTENDED:
    case MSG_SET_UNATTENDED_RESP:
    case MSG_DISCONNECT:
    case MSG_INPUT_MOUSE:
        return 16 * KIB;
    case MSG_SYS_INFO:
    case MSG_INPUT_KEY:
        return 64 * KIB;
    case MSG_CHAT:
    case MSG_CMD_REQ:
        return 256 * KIB;
    // A JSON file request may carry a Base64 chunk of 512 KiB; a clipboard text of 65,536 code
    // points may be written as six bytes each.
    case MSG_FILE_REQ:
    case MSG_CLIPBOARD:
        return MIB;
    // Command output is cut at 256 KiB before it is written as JSON.
    case MSG_CMD_RESP:
        return 2 * MIB;
    // A folder listing, or a Base64 chunk; the host cuts a listing to fit.
    case MSG_FILE_RESP:
        return 4 * MIB;
    default:
        return 0;
    }
}

} // namespace crypto_protocol
