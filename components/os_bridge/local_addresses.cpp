#include <QHostAddress>
#include <QNetworkInterface>

#include "components/os_bridge.h"

namespace os_bridge {

QStringList get_local_ip_addresses()
{
    QStringList ipv4;
    QStringList ipv6;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        const auto flags = iface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp)
            || flags.testFlag(QNetworkInterface::IsLoopBack)) {
            continue;
        }
        const auto entries = iface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            const QHostAddress address = entry.ip();
            if (address.isLoopback() || address.isNull()) {
                continue;
            }
            QStringList &list = address.protocol() == QAbstractSocket::IPv4Protocol ? ipv4 : ipv6;
            const QString text = address.toString();
            if (!list.contains(text)) {
                list.append(text);
            }
        }
    }
    // The first address is the one the telemetry shows, so IPv4 goes first.
    return ipv4 + ipv6;
}

} // namespace os_bridge
