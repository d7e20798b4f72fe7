// Record readers: the defaults the reading side applies, and the clipboard limit counted in
// code points rather than UTF-16 units.
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include "app/session/session_messages.h"

namespace msg = session_messages;

namespace {

msg::Record parsed(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

TEST(SessionMessages, EmptySystemInfoReadsAsDashesAndZeros)
{
    const msg::SystemInfo info = msg::read_system_info({});
    EXPECT_EQ(info.hostname, QStringLiteral("-"));
    EXPECT_EQ(info.username, QStringLiteral("-"));
    EXPECT_EQ(info.os_name, QStringLiteral("-"));
    EXPECT_EQ(info.arch, QStringLiteral("-"));
    EXPECT_EQ(info.uptime, QStringLiteral("-"));
    EXPECT_EQ(info.first_ip, QStringLiteral("-"));
    EXPECT_EQ(info.cpu_percent, 0);
    EXPECT_EQ(info.ram_total_gb, 0);
    EXPECT_TRUE(info.monitors.isEmpty());
    EXPECT_TRUE(info.video_encoder.isEmpty());
}

TEST(SessionMessages, SystemInfoTakesFirstAddressAndMonitorIndexes)
{
    const msg::SystemInfo info = msg::read_system_info(parsed(
        R"({"local_ips":["10.0.0.5","192.168.1.2"],"monitors":[{"index":1},{}],"cpu_percent":"x"})"));
    EXPECT_EQ(info.first_ip, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(info.monitors, (QVector<int>{1, 0}));
    EXPECT_EQ(info.cpu_percent, 0); // a mistyped figure shows as the default
}

TEST(SessionMessages, MonitorIndexesOutsideSixteenBitsReadAsZero)
{
    // The panel labels a monitor index + 1: an index near INT_MAX used to overflow there.
    const struct
    {
        const char *index;
        int read;
    } rows[] = {{"0", 0}, {"65535", 65535}, {"65536", 0}, {"2147483647", 0},
        {"-9223372036854775808", 0}, {"1e300", 0}, {"1.5", 0}, {"-1", 0}, {"\"3\"", 0}};
    for (const auto &row : rows) {
        const QByteArray json = QByteArray(R"({"monitors":[{"index":)") + row.index + "}]}";
        EXPECT_EQ(msg::read_system_info(parsed(json.constData())).monitors, QVector<int>{row.read})
            << row.index;
    }
}

TEST(SessionMessages, FileResponseEntriesFillMissingKeys)
{
    const msg::FileResponse resp = msg::read_file_response(
        parsed(R"({"ok":true,"entries":[{"name":"a.txt","size":12},{"is_dir":true}]})"));
    EXPECT_TRUE(resp.ok);
    EXPECT_TRUE(resp.op.isEmpty());
    EXPECT_TRUE(resp.path.isEmpty());
    ASSERT_EQ(resp.entries.size(), 2);
    EXPECT_EQ(resp.entries[0].name, QStringLiteral("a.txt"));
    EXPECT_EQ(resp.entries[0].size, 12);
    EXPECT_FALSE(resp.entries[0].is_dir);
    EXPECT_TRUE(resp.entries[1].name.isEmpty());
    EXPECT_TRUE(resp.entries[1].is_dir);
    EXPECT_EQ(resp.entries[1].size, 0);
}

TEST(SessionMessages, FileEntrySizeOutsideAnyFileReadsAsZero)
{
    // 1e300 used to be cast to qint64 unchecked, which is undefined behaviour.
    const char *const sizes[] = {"1e300", "-1e300", "9223372036854775808", "-1", "\"12\""};
    for (const char *size : sizes) {
        const QByteArray json = QByteArray(R"({"entries":[{"size":)") + size + "}]}";
        const msg::FileResponse resp = msg::read_file_response(parsed(json.constData()));
        ASSERT_EQ(resp.entries.size(), 1) << size;
        EXPECT_EQ(resp.entries[0].size, 0) << size;
    }
}

TEST(SessionMessages, UnattendedResponseDefaults)
{
    const msg::UnattendedSetupResponse resp = msg::read_unattended_response({}, "Ofis PC");
    EXPECT_FALSE(resp.ok);
    EXPECT_EQ(resp.error, QStringLiteral("İşlem başarısız."));
    EXPECT_EQ(resp.device_name, QStringLiteral("Ofis PC"));
    EXPECT_EQ(resp.message, QStringLiteral("Ayarlar karşı makinede kaydedildi."));
}

TEST(SessionMessages, ClipboardIsCutAtCodePoints)
{
    const QString emoji = QStringLiteral("😀"); // two UTF-16 units, one code point
    const struct
    {
        QString text;
        QString kept;
    } rows[] = {
        {QString(65536, QLatin1Char('a')), QString(65536, QLatin1Char('a'))},
        {QString(65537, QLatin1Char('a')), QString(65536, QLatin1Char('a'))},
        {emoji.repeated(65536), emoji.repeated(65536)},
        {emoji.repeated(65537), emoji.repeated(65536)},
        {QString(65535, QLatin1Char('a')) + emoji + QLatin1Char('b'),
            QString(65535, QLatin1Char('a')) + emoji},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(msg::read_clipboard_text({{QStringLiteral("text"), row.text}}), row.kept);
        EXPECT_EQ(msg::clipboard_text(row.text).value(QStringLiteral("text")).toString(), row.kept);
    }
    EXPECT_TRUE(msg::read_clipboard_text({}).isEmpty());
}

TEST(SessionMessages, CutNeverSplitsASurrogatePair)
{
    const QString face = QString::fromUcs4(U"😀", 1);
    EXPECT_EQ(msg::clip_to_code_points(face + face + QLatin1Char('a'), 2), face + face);
    EXPECT_EQ(msg::clip_to_code_points(QStringLiteral("ab"), 5), QStringLiteral("ab"));
    // A lone high surrogate counts as one code point of its own.
    const QString lone = QString(QChar(0xD83D)) + QStringLiteral("bc");
    EXPECT_EQ(msg::clip_to_code_points(lone, 2), QString(QChar(0xD83D)) + QLatin1Char('b'));
}

TEST(SessionMessages, ParseRefusesWhatIsNotAnObject)
{
    EXPECT_EQ(msg::parse_record(R"({"a":1})"), parsed(R"({"a":1})"));
    for (const char *bad : {"", "[]", "\"x\"", "{", "{\"a\":\"\xc3\x28\"}"})
        EXPECT_THROW(msg::parse_record(QByteArray(bad)), msg::MalformedRecord) << bad;
}
