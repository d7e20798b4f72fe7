// EncryptedContactVault: the saved directory across restarts, in stored order, without
// duplicates, and what happens to a file that does not open.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "components/crypto_protocol.h"
#include "components/crypto_protocol/vault_document.h"

using namespace crypto_protocol;

namespace {

OrderedRecord contact(const QString &id, const QString &name, const QString &host, int port,
    const QString &group = QStringLiteral("Müşteriler"))
{
    return OrderedRecord{{QStringLiteral("id"), id}, {QStringLiteral("name"), name},
        {QStringLiteral("host"), host}, {QStringLiteral("port"), port},
        {QStringLiteral("password"), QString()}, {QStringLiteral("group"), group},
        {QStringLiteral("os"), QStringLiteral("Windows 10/11")},
        {QStringLiteral("notes"), QString()}};
}

class ContactVault : public ::testing::Test
{
protected:
    QTemporaryDir tmp;
    std::unique_ptr<DeviceIdentity> identity = std::make_unique<DeviceIdentity>(tmp.path());
    QString vault_path() const
    {
        return QDir(tmp.path()).filePath(QStringLiteral("contacts.vault"));
    }
};

TEST_F(ContactVault, SurvivesARestartKeepingOrderExtraKeysAndNoDuplicates)
{
    OrderedRecord odd{{QStringLiteral("zeta"), 1},
        {QStringLiteral("id"), QStringLiteral("222333444")},
        {QStringLiteral("host"), QStringLiteral("10.0.0.9")},
        {QStringLiteral("alpha"), QStringLiteral("x")}};
    {
        EncryptedContactVault v(*identity);
        EXPECT_EQ(v.groups(), QStringList{QStringLiteral("Müşteriler")});
        v.add_or_update_contact(contact(
            QStringLiteral("129453341"), QStringLiteral("Kasa"), QStringLiteral("10.0.0.5"), 5900));
        v.add_or_update_contact(odd);
        // Saved again with the display form of the ID: the same machine, updated in place.
        v.add_or_update_contact(contact(QStringLiteral("129 453 341"), QStringLiteral("Kasa 2"),
            QStringLiteral("10.0.0.5"), 5901, QStringLiteral("Şube")));
        v.remove_contact(QStringLiteral("999999999"), QStringLiteral("10.0.0.5")); // names nothing
    }
    EncryptedContactVault v(*identity);
    EXPECT_TRUE(v.load_warning().isEmpty());
    const QVector<OrderedRecord> all = v.contacts();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all.at(0).keys(),
        (QStringList{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("host"),
            QStringLiteral("port"), QStringLiteral("password"), QStringLiteral("group"),
            QStringLiteral("os"), QStringLiteral("notes")}));
    EXPECT_EQ(all.at(0).text(QStringLiteral("name")), QStringLiteral("Kasa 2"));
    EXPECT_EQ(all.at(0).value(QStringLiteral("port")).toInt(), 5901);
    EXPECT_EQ(all.at(1), odd);
    EXPECT_EQ(v.groups(), (QStringList{QStringLiteral("Müşteriler"), QStringLiteral("Şube")}));

    v.remove_contact(QStringLiteral("129 453 341"), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(v.contacts().size(), 1);
    EXPECT_EQ(EncryptedContactVault(*identity).contacts().size(), 1);
}

TEST_F(ContactVault, RenameAndPinKeepCustomNamesApart)
{
    {
        EncryptedContactVault v(*identity);
        v.add_or_update_contact(contact(
            QStringLiteral("129453341"), QStringLiteral("Kasa"), QStringLiteral("10.0.0.5"), 5900));
        // A machine with no saved record, seen on the local network.
        v.rename_contact(
            QStringLiteral("555 666 777"), QStringLiteral("127.0.0.1"), QStringLiteral("Depo"));
        // The connect form renames with 127.0.0.1 even for a machine saved at another host.
        v.rename_contact(
            QStringLiteral("129453341"), QStringLiteral("127.0.0.1"), QStringLiteral("Ana Kasa"));
        v.pin_fingerprint(QStringLiteral("555666777"), QStringLiteral("AAAA:BBBB"),
            QStringLiteral("DESKTOP-X"), QStringLiteral("127.0.0.1"));
    }
    EncryptedContactVault v(*identity);
    EXPECT_EQ(v.get_custom_name(QStringLiteral("555666777"), QStringLiteral("yok")),
        QStringLiteral("Depo"));
    EXPECT_EQ(v.get_custom_name(QStringLiteral("129453341")), QStringLiteral("Ana Kasa"));
    EXPECT_EQ(v.contacts().at(0).text(QStringLiteral("name")), QStringLiteral("Ana Kasa"));
    EXPECT_EQ(v.get_custom_name(QStringLiteral("10.1.1.1:5900"), QStringLiteral("yok")),
        QStringLiteral("yok"));
    EXPECT_EQ(v.get_pinned_fingerprint(QStringLiteral("555 666 777")), QStringLiteral("AAAA:BBBB"));
    EXPECT_EQ(v.get_pinned_fingerprint(QStringLiteral("10.1.1.1:5900")), QString());
    EXPECT_EQ(v.contacts().size(), 1); // pins and renames add no records
}

TEST_F(ContactVault, IsUnreadableWithoutItsKeyFile)
{
    {
        EncryptedContactVault v(*identity);
        v.add_or_update_contact(contact(QStringLiteral("129453341"),
            QStringLiteral("Gizli Müşteri"), QStringLiteral("10.0.0.5"), 5900));
    }
    QFile f(vault_path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray raw = f.readAll();
    EXPECT_FALSE(raw.contains("129453341"));
    EXPECT_FALSE(raw.contains(QStringLiteral("Gizli Müşteri").toUtf8()));
}

struct DamageCase
{
    const char *name;
    std::function<void(const QString &dir)> damage;
};

TEST_F(ContactVault, ADamagedFileIsKeptAsideAndReportedNeverReplacedSilently)
{
    const DamageCase cases[] = {
        {"flipped byte",
            [](const QString &dir) {
                QFile f(QDir(dir).filePath(QStringLiteral("contacts.vault")));
                f.open(QIODevice::ReadWrite);
                QByteArray b = f.readAll();
                b[b.size() - 3] = char(b.at(b.size() - 3) ^ 0x40);
                f.seek(0);
                f.write(b);
            }},
        {"truncated",
            [](const QString &dir) {
                QFile f(QDir(dir).filePath(QStringLiteral("contacts.vault")));
                f.resize(10);
            }},
        {"key lost",
            [](const QString &dir) {
                QFile::remove(QDir(dir).filePath(QStringLiteral("contacts_vault.key")));
            }},
    };
    for (const DamageCase &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        DeviceIdentity id(dir.path());
        {
            EncryptedContactVault v(id);
            v.add_or_update_contact(contact(QStringLiteral("129453341"), QStringLiteral("Kasa"),
                QStringLiteral("10.0.0.5"), 5900));
        }
        const QString path = QDir(dir.path()).filePath(QStringLiteral("contacts.vault"));
        c.damage(dir.path());
        QFile before(path);
        before.open(QIODevice::ReadOnly);
        const QByteArray damaged = before.readAll();
        before.close();

        EncryptedContactVault v(id);
        EXPECT_TRUE(v.contacts().isEmpty());
        EXPECT_TRUE(v.load_warning().startsWith(QStringLiteral("Kayıtlı cihaz rehberi açılamadı")));
        const QStringList aside =
            QDir(dir.path()).entryList({QStringLiteral("contacts.vault.damaged-*")});
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(v.load_warning().contains(aside.first()));
        QFile kept(QDir(dir.path()).filePath(aside.first()));
        kept.open(QIODevice::ReadOnly);
        EXPECT_EQ(kept.readAll(), damaged);
        // The new vault works and is written beside the kept file.
        v.add_or_update_contact(contact(
            QStringLiteral("111222333"), QStringLiteral("Yeni"), QStringLiteral("10.0.0.6"), 5900));
        EXPECT_EQ(EncryptedContactVault(id).contacts().size(), 1);
    }
}

TEST_F(ContactVault, AnEditStaysOneRecordInItsPlace)
{
    EncryptedContactVault v(*identity);
    v.add_or_update_contact(
        contact(QStringLiteral("111222333"), QStringLiteral("A"), QStringLiteral("10.0.0.1"), 1));
    OrderedRecord b =
        contact(QStringLiteral("444555666"), QStringLiteral("B"), QStringLiteral("10.0.0.2"), 2);
    b.insert(QStringLiteral("extra"), QStringLiteral("kalır"));
    v.add_or_update_contact(b);
    v.add_or_update_contact(
        contact(QStringLiteral("777888999"), QStringLiteral("C"), QStringLiteral("10.0.0.3"), 3));

    // B's ID and host both change: it stays second, keeps its extra key.
    v.replace_contact(QStringLiteral("444 555 666"), QStringLiteral("10.0.0.2"),
        contact(QStringLiteral("444555000"), QStringLiteral("B2"), QStringLiteral("b.local"), 2));
    // C is edited onto A's ID and host: A goes, nothing is listed twice.
    v.replace_contact(QStringLiteral("777888999"), QStringLiteral("10.0.0.3"),
        contact(QStringLiteral("111222333"), QStringLiteral("C2"), QStringLiteral("10.0.0.1"), 3));
    // An edit of a record that is gone meanwhile adds it.
    v.replace_contact(QStringLiteral("999999999"), QStringLiteral("x"),
        contact(QStringLiteral("999999998"), QStringLiteral("D"), QStringLiteral("x"), 4));

    QStringList names;
    for (const OrderedRecord &r : EncryptedContactVault(*identity).contacts())
        names << r.text(QStringLiteral("name")) + QLatin1Char('@') + r.text(QStringLiteral("host"));
    EXPECT_EQ(names,
        (QStringList{
            QStringLiteral("B2@b.local"), QStringLiteral("C2@10.0.0.1"), QStringLiteral("D@x")}));
    EXPECT_EQ(v.contacts().at(0).text(QStringLiteral("extra")), QStringLiteral("kalır"));
}

TEST_F(ContactVault, AForgottenPinIsAskedAgain)
{
    EncryptedContactVault v(*identity);
    v.pin_fingerprint(QStringLiteral("111222333"), QStringLiteral("AAAA"));
    EXPECT_FALSE(v.forget_fingerprint(QStringLiteral("444555666")));
    EXPECT_TRUE(v.forget_fingerprint(QStringLiteral("111 222 333")));
    EXPECT_EQ(EncryptedContactVault(*identity).get_pinned_fingerprint(QStringLiteral("111222333")),
        QString());
}

TEST(VaultDocument, AMalformedRecordIsLeftOutNotTheDirectory)
{
    const QByteArray json = R"({"version":1,"groups":["Şube"],"contacts":[
        [["id","111222333"],["name","A"]],
        {"id":"written as an object by another writer"},
        [["id"]],
        [["id","444555666"],["name","B"],["port",1e300]]
    ]})";
    const std::optional<VaultDocument> doc = VaultDocument::from_json(json);
    ASSERT_TRUE(doc.has_value());
    ASSERT_EQ(doc->contacts.size(), 2);
    EXPECT_EQ(doc->contacts.at(1).text(QStringLiteral("name")), QStringLiteral("B"));
    EXPECT_EQ(doc->contacts.at(1).text(QStringLiteral("port")), QStringLiteral("1e+300"));
    EXPECT_EQ(doc->groups, (QStringList{QStringLiteral("Müşteriler"), QStringLiteral("Şube")}));
}

} // namespace
