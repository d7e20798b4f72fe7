#include "components/crypto_protocol.h"

namespace crypto_protocol {

SecurityError::SecurityError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

SecurityError::SecurityError(ErrorReason reason, const QString &message)
    : std::runtime_error(message.toStdString())
    , m_reason(reason)
{
}

} // namespace crypto_protocol
