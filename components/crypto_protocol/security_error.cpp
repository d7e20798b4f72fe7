#include "components/crypto_protocol.h"

namespace crypto_protocol {

SecurityError::SecurityError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

} // namespace crypto_protocol
