// DeviceIdentity: the key and settings on disk, what survives a restart, and what never
// reaches the disk.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "components/crypto_protocol.h"

using namespace crypto_protocol;

namespace {

int mode_of(const QString &path)
{
    struct stat st
    {
    };
    ::stat(QFile::encodeName(path).constData(), &st);
    return int(st.st_mode & 0777);
}

QByteArray all_files(const QString &dir)
{
    QByteArray out;
    for (const QFileInfo &f : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile file(f.filePath());
        file.open(QIODevice::ReadOnly);
        out += file.readAll();
    }
    return out;
}

TEST(DeviceIdentity, KeyAndSettingsSurviveARestartInOwnerOnlyFiles)
{
    QTemporaryDir tmp;
    const QString dir = tmp.filePath(QStringLiteral("cfg"));
    QString id, fp, key;
    {
        DeviceIdentity a(dir);
        id = a.device_id();
        fp = a.fingerprint();
        key = a.public_key_b64();
        a.set_device_name(QStringLiteral("Şube Kasası"));
        a.set_relay_host(QStringLiteral("relay.example.test"));
        a.set_relay_port(9100);
        a.set_organization(QStringLiteral("Örnek A.Ş."));
    }
    DeviceIdentity b(dir);
    EXPECT_EQ(b.device_id(), id);
    EXPECT_EQ(b.fingerprint(), fp);
    EXPECT_EQ(b.public_key_b64(), key);
    EXPECT_EQ(b.device_name(), QStringLiteral("Şube Kasası"));
    EXPECT_EQ(b.relay_host(), QStringLiteral("relay.example.test"));
    EXPECT_EQ(b.relay_port(), 9100);
    EXPECT_EQ(b.organization(), QStringLiteral("Örnek A.Ş."));

    EXPECT_EQ(id.size(), 9);
    EXPECT_EQ(normalize_device_id(id), id);
    EXPECT_EQ(QByteArray::fromBase64(key.toLatin1()).size(), 32);
    EXPECT_EQ(fp.count(QLatin1Char(':')), 7);
    EXPECT_EQ(mode_of(dir), 0700);
    for (const QFileInfo &f : QDir(dir).entryInfoList(QDir::Files))
        EXPECT_EQ(mode_of(f.filePath()), 0600) << f.fileName().toStdString();
}

TEST(DeviceIdentity, UnattendedPasswordIsKeptOnlyAsAVerifier)
{
    QTemporaryDir tmp;
    const QString password = QStringLiteral("Çok-Gizli-Parola");
    {
        DeviceIdentity a(tmp.path());
        EXPECT_FALSE(a.unattended_enabled());
        EXPECT_FALSE(a.unattended_verifier());
        EXPECT_THROW(a.set_unattended_password(QStringLiteral("kısa")), SecurityError);
        a.set_unattended_password(password);
    }
    DeviceIdentity b(tmp.path());
    ASSERT_TRUE(b.unattended_enabled());
    const PasswordVerifier v = *b.unattended_verifier();
    EXPECT_EQ(v.iterations, 200000);
    EXPECT_GE(v.salt.size(), 16);
    EXPECT_EQ(v.hash.size(), 32);
    const QByteArray disk = all_files(tmp.path());
    EXPECT_FALSE(disk.contains(password.toUtf8()));
    EXPECT_FALSE(disk.contains(password.toUtf8().toBase64()));
}

TEST(DeviceIdentity, ADamagedKeyIsNeverSilentlyReplaced)
{
    QTemporaryDir tmp;
    {
        DeviceIdentity a(tmp.path());
    }
    QFile key(QDir(tmp.path()).filePath(QStringLiteral("device_identity.key")));
    ASSERT_TRUE(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
    key.write("short");
    key.close();
    EXPECT_THROW(DeviceIdentity b(tmp.path()), SecurityError);
    QFile again(key.fileName());
    again.open(QIODevice::ReadOnly);
    EXPECT_EQ(again.readAll(), QByteArray("short"));
}

TEST(DeviceIdentity, DefaultFolderFollowsHome)
{
    QTemporaryDir home;
    const QByteArray old = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    {
        DeviceIdentity id;
        EXPECT_EQ(id.config_dir(),
            QDir(home.path()).filePath(QStringLiteral(".config/r17_remote_desktop")));
        EXPECT_TRUE(QFileInfo::exists(
            QDir(id.config_dir()).filePath(QStringLiteral("device_identity.key"))));
    }
    qputenv("HOME", old);
}

} // namespace
