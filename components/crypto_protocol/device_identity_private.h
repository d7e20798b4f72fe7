// The state behind DeviceIdentity, shared with IdentitySigner. One mutex guards the settings:
// the host server's threads read them while the GUI thread changes them.
#pragma once

#include <atomic>
#include <mutex>

#include <QByteArray>
#include <QString>

#include "components/crypto_protocol.h"
#include "components/crypto_protocol/identity_settings.h"

namespace crypto_protocol {

class DeviceIdentity::Private
{
public:
    explicit Private(const QString &config_dir);
    ~Private();

    /// Applies change to a copy of the settings, stores the copy, then keeps it; a failed
    /// write leaves the settings as they were.
    template <typename Change> void update(Change change)
    {
        std::lock_guard<std::mutex> lock(mutex);
        IdentitySettings next = settings;
        change(next);
        store(next);
        settings = next;
    }

    template <typename T> T read(T IdentitySettings::*field) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return settings.*field;
    }

    QString dir;
    QByteArray public_key;
    QByteArray secret_key; // libsodium's 64-byte Ed25519 secret key
    QString device_id;
    QString fingerprint;
    mutable std::mutex mutex;
    IdentitySettings settings;
    std::atomic<quint64> key_lock_generation{0};

private:
    void load_key();
    void load_settings();
    void store(const IdentitySettings &s) const;
    QString key_path() const;
    QString settings_path() const;
};

} // namespace crypto_protocol
