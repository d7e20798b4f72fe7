// Password guessing is slowed per address with growing lock-outs, and the temporary password
// stops working after too many failures until it is renewed.
#include <gtest/gtest.h>

#include "components/network_engine/login_rate_limiter.h"

using network_engine::LoginRateLimiter;
using namespace std::chrono_literals;

TEST(LoginRateLimiter, LockoutGrowsAndLifts)
{
    LoginRateLimiter limiter;
    const QString a = QStringLiteral("10.1.1.1");
    const QString b = QStringLiteral("10.1.1.2");
    auto t = LoginRateLimiter::Clock::time_point{} + 1000s;
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(limiter.record_failure(a, t + 1s * i));
    EXPECT_TRUE(limiter.allowed(a, t + 4s));
    EXPECT_TRUE(limiter.record_failure(a, t + 4s));
    EXPECT_FALSE(limiter.allowed(a, t + 5s));
    EXPECT_TRUE(limiter.allowed(b, t + 5s)) << "other addresses are not affected";
    EXPECT_EQ(limiter.lockout_left(a, t + 14s), 20s);
    EXPECT_TRUE(limiter.allowed(a, t + 34s));

    // The next round locks out twice as long.
    t += 40s;
    for (int i = 0; i < 5; ++i)
        limiter.record_failure(a, t);
    EXPECT_EQ(limiter.lockout_left(a, t), 60s);

    // Failures spread out beyond the window never lock out.
    LoginRateLimiter slow;
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(slow.record_failure(b, t + 61s * i));

    limiter.record_success(a);
    EXPECT_TRUE(limiter.allowed(a, t));
}

TEST(LoginRateLimiter, SessionPasswordBudgetUntilRenewed)
{
    LoginRateLimiter limiter;
    for (int i = 0; i < LoginRateLimiter::SESSION_PASSWORD_BUDGET; ++i) {
        EXPECT_TRUE(limiter.session_password_usable());
        limiter.record_failure(QStringLiteral("10.0.0.%1").arg(i));
    }
    EXPECT_FALSE(limiter.session_password_usable());
    limiter.session_password_renewed();
    EXPECT_TRUE(limiter.session_password_usable());
}
