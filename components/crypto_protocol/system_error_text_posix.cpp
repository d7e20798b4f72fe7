#include <cstring>

#include "components/crypto_protocol.h"

namespace crypto_protocol {

QString system_error_text(unsigned long code)
{
    return QString::fromLocal8Bit(std::strerror(int(code)));
}

} // namespace crypto_protocol
