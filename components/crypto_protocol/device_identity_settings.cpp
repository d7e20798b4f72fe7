// The settings accessors of DeviceIdentity: each read takes the lock, each write stores the
// settings file before the new value becomes visible.
#include "components/crypto_protocol.h"
#include "components/crypto_protocol/device_identity_private.h"

namespace crypto_protocol {

QString DeviceIdentity::device_name() const
{
    return d->read(&IdentitySettings::device_name);
}

void DeviceIdentity::set_device_name(const QString &name)
{
    d->update([&](IdentitySettings &s) {
        s.device_name = name;
    });
}

QString DeviceIdentity::organization() const
{
    return d->read(&IdentitySettings::organization);
}

void DeviceIdentity::set_organization(const QString &organization)
{
    d->update([&](IdentitySettings &s) {
        s.organization = organization;
    });
}

QString DeviceIdentity::relay_host() const
{
    return d->read(&IdentitySettings::relay_host);
}

void DeviceIdentity::set_relay_host(const QString &host)
{
    d->update([&](IdentitySettings &s) {
        s.relay_host = host;
    });
}

int DeviceIdentity::relay_port() const
{
    return d->read(&IdentitySettings::relay_port);
}

void DeviceIdentity::set_relay_port(int port)
{
    d->update([&](IdentitySettings &s) {
        s.relay_port = port;
    });
}

int DeviceIdentity::listen_port() const
{
    return d->read(&IdentitySettings::listen_port);
}

void DeviceIdentity::set_listen_port(int port)
{
    d->update([&](IdentitySettings &s) {
        s.listen_port = port;
    });
}

int DeviceIdentity::web_port() const
{
    return d->read(&IdentitySettings::web_port);
}

void DeviceIdentity::set_web_port(int port)
{
    d->update([&](IdentitySettings &s) {
        s.web_port = port;
    });
}

void DeviceIdentity::set_unattended_password(const QString &password)
{
    if (password.toUcs4().size() < MIN_UNATTENDED_PASSWORD_LEN)
        throw SecurityError(ErrorReason::Other,
            QStringLiteral("Gözetimsiz erişim parolası en az %1 karakter olmalıdır.")
                .arg(MIN_UNATTENDED_PASSWORD_LEN));
    // The slow derivation runs before the lock is taken, so readers on the host server's
    // threads are never held up by it.
    set_unattended_verifier(make_password_verifier(password));
}

void DeviceIdentity::set_unattended_verifier(const PasswordVerifier &verifier)
{
    if (verifier.iterations < MIN_PBKDF2_ITERATIONS || verifier.iterations > MAX_PBKDF2_ITERATIONS)
        throw SecurityError(ErrorReason::Other,
            QStringLiteral("Parola doğrulayıcısının PBKDF2 tekrar sayısı %1 ile %2 arasında "
                           "olmalıdır.")
                .arg(MIN_PBKDF2_ITERATIONS)
                .arg(MAX_PBKDF2_ITERATIONS));
    d->update([&](IdentitySettings &s) {
        s.unattended = verifier;
    });
}

bool DeviceIdentity::unattended_enabled() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->settings.unattended.has_value();
}

std::optional<PasswordVerifier> DeviceIdentity::unattended_verifier() const
{
    return d->read(&IdentitySettings::unattended);
}

QString DeviceIdentity::controller_key_b64() const
{
    return d->read(&IdentitySettings::controller_key_b64);
}

bool DeviceIdentity::restrict_to_controller_key() const
{
    return d->read(&IdentitySettings::restrict_to_controller_key);
}

void DeviceIdentity::set_controller_key(const QString &public_key_b64, bool restrict_to_it)
{
    d->update([&](IdentitySettings &s) {
        s.controller_key_b64 = public_key_b64;
        s.restrict_to_controller_key = restrict_to_it;
    });
    // Counted after the lock is stored, so a reader that sees the new count sees the lock.
    if (restrict_to_it)
        ++d->key_lock_generation;
}

quint64 DeviceIdentity::key_lock_generation() const
{
    return d->key_lock_generation.load();
}

} // namespace crypto_protocol
