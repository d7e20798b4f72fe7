// Peer-supplied JSON numbers: only whole numbers inside the asked range come through.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "components/crypto_protocol.h"

using crypto_protocol::json_integer;
using crypto_protocol::json_integer_or;

TEST(JsonInteger, TakesOnlyWholeNumbersInRange)
{
    constexpr qint64 LO = std::numeric_limits<qint64>::min();
    constexpr qint64 HI = std::numeric_limits<qint64>::max();
    struct Case
    {
        QJsonValue value;
        qint64 min, max;
        std::optional<qint64> expected;
    };
    const Case cases[] = {
        {QJsonValue(42), 0, 100, 42},
        {QJsonValue(0), 0, 100, 0},
        {QJsonValue(100), 0, 100, 100},
        {QJsonValue(101), 0, 100, std::nullopt},
        {QJsonValue(-1), 0, 100, std::nullopt},
        {QJsonValue(1.5), 0, 100, std::nullopt},
        {QJsonValue(QStringLiteral("5")), 0, 100, std::nullopt},
        {QJsonValue(true), 0, 100, std::nullopt},
        {QJsonValue(), 0, 100, std::nullopt},
        {QJsonValue(-9223372036854775808.0), LO, HI, LO},
        {QJsonValue(9223372036854775808.0), LO, HI, std::nullopt},
        {QJsonValue(1e300), LO, HI, std::nullopt},
        {QJsonValue(-1e300), LO, HI, std::nullopt},
        {QJsonValue(std::numeric_limits<double>::infinity()), LO, HI, std::nullopt},
        {QJsonValue(std::nan("")), LO, HI, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(json_integer(c.value, c.min, c.max), c.expected) << c.value.toDouble();
}

TEST(JsonInteger, FallbackStandsInForAnyRefusal)
{
    EXPECT_EQ(json_integer_or(QJsonValue(7), 0, 10, -1), 7);
    EXPECT_EQ(json_integer_or(QJsonValue(-2e19), 0, 10, -1), -1);
    EXPECT_EQ(json_integer_or(QJsonValue(QStringLiteral("x")), 0, 10, 3), 3);
}
