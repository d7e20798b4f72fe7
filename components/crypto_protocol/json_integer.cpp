// Checked reading of integers from peer-supplied JSON numbers.
#include <cmath>

#include "components/crypto_protocol.h"

namespace crypto_protocol {

std::optional<qint64> json_integer(const QJsonValue &value, qint64 min, qint64 max)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Compare in double before converting: casting a double outside qint64's range is undefined.
    // 2^63 is exactly representable; every double below it converts without overflow.
    constexpr double LIMIT = 9223372036854775808.0;
    if (!std::isfinite(number) || std::trunc(number) != number || number < -LIMIT
        || number >= LIMIT)
        return std::nullopt;
    const auto integer = static_cast<qint64>(number);
    if (integer < min || integer > max)
        return std::nullopt;
    return integer;
}

qint64 json_integer_or(const QJsonValue &value, qint64 min, qint64 max, qint64 fallback)
{
    return json_integer(value, min, max).value_or(fallback);
}

} // namespace crypto_protocol
