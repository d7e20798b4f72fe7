// Local folder listings and addresses.
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "components/os_bridge.h"

using namespace os_bridge;

namespace {

void write_file(const QString &path, int bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
}

class ListingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QDir root(m_dir.path());
        root.mkdir(QStringLiteral("zeta"));
        root.mkdir(QStringLiteral("Alpha"));
        root.mkdir(QStringLiteral(".hidden_dir"));
        write_file(root.filePath(QStringLiteral("b.txt")), 1024);
        write_file(root.filePath(QStringLiteral("A.bin")), 0);
        write_file(root.filePath(QStringLiteral("Ça.md")), 3);
    }

    QString path(const char *name) const
    {
        return QDir(m_dir.path()).filePath(QString::fromUtf8(name));
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ListingTest, FoldersFirstThenFilesByName)
{
    const DirectoryListing listing = list_directory_entries(m_dir.path());
    EXPECT_EQ(listing.path, QDir::cleanPath(m_dir.path()));
    EXPECT_TRUE(listing.error.isEmpty());
    const struct
    {
        const char *name;
        bool is_dir;
        qint64 size;
    } expected[] = {{".hidden_dir", true, 0}, {"Alpha", true, 0}, {"zeta", true, 0},
        {"A.bin", false, 0}, {"b.txt", false, 1024}, {"Ça.md", false, 3}};
    ASSERT_EQ(listing.entries.size(), int(std::size(expected)));
    for (int i = 0; i < listing.entries.size(); ++i) {
        const DirectoryEntry &e = listing.entries[i];
        EXPECT_EQ(e.name, QString::fromUtf8(expected[i].name)) << i;
        EXPECT_EQ(e.path, path(expected[i].name)) << i;
        EXPECT_EQ(e.is_dir, expected[i].is_dir) << i;
        EXPECT_EQ(e.size, expected[i].size) << i;
    }
}

TEST_F(ListingTest, PathsThatAreNotReadableFolders)
{
    const struct
    {
        QString asked;
        QString listed;
        int entries;
        QString error;
    } cases[] = {
        // A file lists the folder that holds it.
        {path("b.txt"), QDir::cleanPath(m_dir.path()), 6, QString()},
        {path("Alpha/../zeta/"), path("zeta"), 0, QString()},
        {path("missing"), path("missing"), 0,
            QStringLiteral("Klasör bulunamadı: ") + path("missing")},
        // Typed paths are taken as typed: blanks around them are part of the name.
        {QStringLiteral(" ") + m_dir.path(),
            QDir::current().absoluteFilePath(QStringLiteral(" ") + m_dir.path()), 0,
            QStringLiteral("Klasör bulunamadı: ")
                + QDir::cleanPath(
                    QDir::current().absoluteFilePath(QStringLiteral(" ") + m_dir.path()))},
        {QString(), QDir::homePath(), -1, QString()},
    };
    for (const auto &c : cases) {
        const DirectoryListing listing = list_directory_entries(c.asked);
        EXPECT_EQ(listing.path, QDir::cleanPath(c.listed)) << c.asked.toStdString();
        if (c.entries >= 0) {
            EXPECT_EQ(listing.entries.size(), c.entries) << c.asked.toStdString();
        }
        EXPECT_EQ(listing.error, c.error) << c.asked.toStdString();
    }
}

TEST_F(ListingTest, UnreadableFolderGivesAnErrorAndNoEntries)
{
    const QString locked = path("zeta");
    write_file(QDir(locked).filePath(QStringLiteral("secret")), 1);
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    const bool readable = QDir(locked).entryList(QDir::Files).size() == 1;
    DirectoryListing listing;
    if (!readable) {
        listing = list_directory_entries(locked);
    }
    QFile::setPermissions(
        locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (readable) {
        GTEST_SKIP() << "running with rights that read any folder";
    }
    EXPECT_EQ(listing.path, locked);
    EXPECT_TRUE(listing.entries.isEmpty());
    EXPECT_EQ(listing.error, QStringLiteral("Klasör okunamadı: ") + locked);
}

TEST(LocalAddresses, NoLoopbackAndIpv4First)
{
    const QStringList addresses = get_local_ip_addresses();
    bool seen_ipv6 = false;
    for (const QString &text : addresses) {
        const QHostAddress address(text);
        ASSERT_FALSE(address.isNull()) << text.toStdString();
        EXPECT_FALSE(address.isLoopback()) << text.toStdString();
        const bool ipv6 = address.protocol() == QAbstractSocket::IPv6Protocol;
        EXPECT_FALSE(seen_ipv6 && !ipv6) << "IPv4 after IPv6: " << text.toStdString();
        seen_ipv6 = seen_ipv6 || ipv6;
    }
    QStringList unique = addresses;
    EXPECT_EQ(unique.removeDuplicates(), 0);
}
