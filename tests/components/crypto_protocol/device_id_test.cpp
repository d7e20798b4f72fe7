// The device-ID text forms and the password generator.
#include <QSet>

#include <gtest/gtest.h>

#include "components/crypto_protocol.h"

using namespace crypto_protocol;

namespace {

struct IdCase
{
    QString input;
    QString normalized;
    QString formatted;
};

TEST(DeviceIdText, NormaliseAndFormatTable)
{
    const IdCase cases[] = {
        {QStringLiteral("129453341"), QStringLiteral("129453341"), QStringLiteral("129 453 341")},
        {QStringLiteral("129 453 341"), QStringLiteral("129453341"), QStringLiteral("129 453 341")},
        {QStringLiteral("  129 453 341 "), QStringLiteral("129453341"),
            QStringLiteral("129 453 341")},
        {QStringLiteral("012345678"), QStringLiteral("012345678"), QStringLiteral("012 345 678")},
        {QStringLiteral("192.168.1.20:5900"), QStringLiteral("192.168.1.20:5900"),
            QStringLiteral("192.168.1.20:5900")},
        {QStringLiteral(" 10.0.0.5 "), QStringLiteral("10.0.0.5"), QStringLiteral(" 10.0.0.5 ")},
        {QStringLiteral("host.example:47100"), QStringLiteral("host.example:47100"),
            QStringLiteral("host.example:47100")},
        {QStringLiteral("12345678"), QStringLiteral("12345678"), QStringLiteral("12345678")},
        {QStringLiteral("1234567890"), QStringLiteral("1234567890"), QStringLiteral("1234567890")},
        {QStringLiteral("129-453-341"), QStringLiteral("129-453-341"),
            QStringLiteral("129-453-341")},
        // Arabic-Indic digits are digits to Unicode but not a device ID.
        {QStringLiteral("١٢٣٤٥٦٧٨٩"), QStringLiteral("١٢٣٤٥٦٧٨٩"), QStringLiteral("١٢٣٤٥٦٧٨٩")},
        {QString(), QString(), QString()},
        {QStringLiteral("   "), QString(), QStringLiteral("   ")},
    };
    for (const IdCase &c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(normalize_device_id(c.input), c.normalized);
        EXPECT_EQ(format_device_id(c.input), c.formatted);
    }
}

TEST(DeviceIdText, OneRuleForWhatIsADeviceId)
{
    const std::pair<const char *, bool> cases[] = {
        {"129453341", true},
        {" 129 453 341 ", true},
        {"012345678", true},
        {"12345678", false},
        {"1234567890", false},
        {"129-453-341", false},
        {"1.2.3.4:56789", false},
        {"10.0.0.5", false},
        {"١٢٣٤٥٦٧٨٩", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(is_device_id(QString::fromUtf8(c.first)), c.second);
    }
}

TEST(SessionPassword, LengthsAlphabetAndFreshness)
{
    EXPECT_EQ(generate_random_session_password().size(), 8);
    EXPECT_GE(generate_random_session_password(10).size(), MIN_UNATTENDED_PASSWORD_LEN);
    EXPECT_EQ(generate_random_session_password(10).size(), 10);
    EXPECT_EQ(generate_random_session_password(-3).size(), 8);
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString p = generate_random_session_password();
        for (const QChar c : p)
            EXPECT_TRUE(QStringLiteral("abcdefghjkmnpqrstuvwxyz23456789").contains(c));
        seen.insert(p);
    }
    EXPECT_EQ(seen.size(), 200);
}

} // namespace
