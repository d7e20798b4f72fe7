// IdentityCard - the top of the connection centre's left card: heading, access badge, help
// caption and this machine's device ID with its fold-out fingerprint details.
#pragma once

class QVBoxLayout;
struct ConnectionCenterUi;

namespace crypto_protocol {
class DeviceIdentity;
}

class IdentityCard
{
public:
    /// Adds the heading row, the help caption and the ID box to the card's column.
    static void build(QVBoxLayout *l_vbox, ConnectionCenterUi &ui,
        const crypto_protocol::DeviceIdentity &identity);

private:
    static void _build_header(QVBoxLayout *l_vbox, ConnectionCenterUi &ui);
    static void _build_id_box(QVBoxLayout *l_vbox, ConnectionCenterUi &ui,
        const crypto_protocol::DeviceIdentity &identity);
    static void _build_details(
        QVBoxLayout *id_v, ConnectionCenterUi &ui, const crypto_protocol::DeviceIdentity &identity);
};
