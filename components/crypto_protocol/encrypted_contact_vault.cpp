#include "components/crypto_protocol.h"
#include "components/crypto_protocol/vault_document.h"
#include "components/crypto_protocol/vault_file.h"

namespace crypto_protocol {

class EncryptedContactVault::Private
{
public:
    explicit Private(const QString &config_dir)
        : file(config_dir)
        , doc(file.load())
    {
    }

    /// Changes a copy, stores it, then keeps it: a failed write changes nothing in memory.
    template <typename Change> void update(Change change)
    {
        VaultDocument next = doc;
        change(next);
        file.save(next);
        doc = next;
    }

    VaultFile file;
    VaultDocument doc;
};

namespace {

bool same_machine(const OrderedRecord &r, const QString &norm_id, const QString &host)
{
    return normalize_device_id(r.text(QStringLiteral("id"))) == norm_id
        && r.text(QStringLiteral("host")).trimmed() == host.trimmed();
}

int find_record(const VaultDocument &doc, const QString &id, const QString &host)
{
    const QString norm = normalize_device_id(id);
    for (int i = 0; i < doc.contacts.size(); ++i) {
        if (same_machine(doc.contacts.at(i), norm, host))
            return i;
    }
    return -1;
}

// The stored record keeps its key order and any key the new one lacks; new keys go last.
void merge_into(OrderedRecord &stored, const OrderedRecord &incoming)
{
    for (const OrderedRecord::Entry &e : incoming.entries())
        stored.insert(e.first, e.second);
}

} // namespace

EncryptedContactVault::EncryptedContactVault(const DeviceIdentity &identity)
    : d(std::make_unique<Private>(identity.config_dir()))
{
}

EncryptedContactVault::~EncryptedContactVault() = default;

QString EncryptedContactVault::load_warning() const
{
    return d->file.warning();
}

QVector<OrderedRecord> EncryptedContactVault::contacts() const
{
    return d->doc.contacts;
}

QStringList EncryptedContactVault::groups() const
{
    return d->doc.groups;
}

void EncryptedContactVault::add_or_update_contact(const OrderedRecord &record)
{
    replace_contact(record.text(QStringLiteral("id")), record.text(QStringLiteral("host")), record);
}

void EncryptedContactVault::replace_contact(
    const QString &old_id, const QString &old_host, const OrderedRecord &record)
{
    d->update([&](VaultDocument &doc) {
        const QString id = record.text(QStringLiteral("id"));
        const QString host = record.text(QStringLiteral("host"));
        int at = find_record(doc, old_id, old_host);
        const int twin = find_record(doc, id, host);
        if (at < 0) {
            at = twin;
        } else if (twin >= 0 && twin != at) {
            doc.contacts.remove(twin);
            if (twin < at)
                --at;
        }
        if (at >= 0) {
            // The edited fields take the stored record's places; the ID and host may change.
            merge_into(doc.contacts[at], record);
        } else {
            doc.contacts.append(record);
        }
        const QString group = record.text(QStringLiteral("group")).trimmed();
        if (!group.isEmpty() && !doc.groups.contains(group))
            doc.groups.append(group);
    });
}

void EncryptedContactVault::remove_contact(const QString &id, const QString &host)
{
    const int at = find_record(d->doc, id, host);
    if (at < 0)
        return;
    d->update([&](VaultDocument &doc) {
        doc.contacts.remove(at);
    });
}

void EncryptedContactVault::rename_contact(
    const QString &id, const QString &host, const QString &name)
{
    const QString norm = normalize_device_id(id);
    const QString clean = name.trimmed();
    if (norm.isEmpty() || clean.isEmpty())
        return;
    d->update([&](VaultDocument &doc) {
        doc.custom_names.insert(norm, clean);
        // The record at that host takes the name; a caller naming another host (the connect
        // form passes 127.0.0.1) still means the same machine, so then every record of it does.
        const int at = find_record(doc, norm, host);
        for (int i = 0; i < doc.contacts.size(); ++i) {
            OrderedRecord &r = doc.contacts[i];
            const bool same_id = normalize_device_id(r.text(QStringLiteral("id"))) == norm;
            if ((at >= 0 && i == at) || (at < 0 && same_id))
                r.insert(QStringLiteral("name"), clean);
        }
    });
}

QString EncryptedContactVault::get_custom_name(const QString &id, const QString &fallback) const
{
    const QString norm = normalize_device_id(id);
    const auto it = d->doc.custom_names.constFind(norm);
    if (it != d->doc.custom_names.constEnd() && !it->isEmpty())
        return *it;
    for (const OrderedRecord &r : d->doc.contacts) {
        if (normalize_device_id(r.text(QStringLiteral("id"))) == norm
            && !r.text(QStringLiteral("name")).isEmpty())
            return r.text(QStringLiteral("name"));
    }
    return fallback;
}

QString EncryptedContactVault::get_pinned_fingerprint(const QString &id) const
{
    return d->doc.pins.value(normalize_device_id(id)).fingerprint;
}

void EncryptedContactVault::pin_fingerprint(
    const QString &id, const QString &fingerprint, const QString &peer_name, const QString &host)
{
    const QString norm = normalize_device_id(id);
    if (norm.isEmpty() || fingerprint.isEmpty())
        return;
    // Only the pin table changes: the peer's own name never replaces one the user chose.
    d->update([&](VaultDocument &doc) {
        doc.pins.insert(norm, PinnedPeer{fingerprint, peer_name, host});
    });
}

bool EncryptedContactVault::forget_fingerprint(const QString &id)
{
    const QString norm = normalize_device_id(id);
    if (!d->doc.pins.contains(norm))
        return false;
    d->update([&](VaultDocument &doc) {
        doc.pins.remove(norm);
    });
    return true;
}

} // namespace crypto_protocol
