#include "components/network_engine/relay_client.h"

namespace network_engine {

int connect_through_relay(const ConnectRequest &, const QString &device_id)
{
    throw crypto_protocol::SecurityError(crypto_protocol::ErrorReason::ConnectionLost,
        QStringLiteral(
            "%1 numaralı cihaz bulunamadı: yerel ağda görünmüyor ve kayıtlı bir adresi yok.")
            .arg(crypto_protocol::format_device_id(device_id)));
}

} // namespace network_engine
