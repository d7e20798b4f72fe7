// Password guessing is slowed per address with growing lock-outs that only time forgives,
// attempts count from the moment they start, and past the overall budget checks from
// strangers wait while an address that logged in before goes straight on: nobody is refused
// for what others did.
#include <gtest/gtest.h>

#include "components/network_engine/login_rate_limiter.h"

using network_engine::LoginRateLimiter;
using namespace std::chrono_literals;

namespace {

using Clock = LoginRateLimiter::Clock;

const Clock::time_point T0 = Clock::time_point{} + 100000s;

// One finished attempt offering both secrets; returns whether it locked the address out.
bool fail(LoginRateLimiter &limiter, const QString &address, Clock::time_point t)
{
    return limiter.settle(limiter.charge(address, true, t), false, t);
}

void succeed(LoginRateLimiter &limiter, const QString &address, Clock::time_point t)
{
    limiter.settle(limiter.charge(address, true, t), true, t);
}

} // namespace

TEST(LoginRateLimiter, LockoutGrowsAndLifts)
{
    LoginRateLimiter limiter;
    const QString a = QStringLiteral("10.1.1.1");
    const QString b = QStringLiteral("10.1.1.2");
    auto t = T0;
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(fail(limiter, a, t + 1s * i));
    EXPECT_TRUE(limiter.allowed(a, t + 4s));
    EXPECT_TRUE(fail(limiter, a, t + 4s));
    EXPECT_FALSE(limiter.allowed(a, t + 5s));
    EXPECT_FALSE(limiter.charge(a, true, t + 5s).granted);
    EXPECT_TRUE(limiter.allowed(b, t + 5s)) << "other addresses are not affected";
    EXPECT_EQ(limiter.lockout_left(a, t + 14s), 20s);
    EXPECT_TRUE(limiter.allowed(a, t + 34s));

    // The next round locks out twice as long.
    t += 40s;
    for (int i = 0; i < 5; ++i)
        fail(limiter, a, t);
    EXPECT_EQ(limiter.lockout_left(a, t), 60s);

    // Failures spread out beyond the window never lock out.
    LoginRateLimiter slow;
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(fail(slow, b, t + 61s * i));
}

TEST(LoginRateLimiter, ParallelAttemptsFromOneAddressAreChargedBeforeTheyAreChecked)
{
    LoginRateLimiter limiter;
    const QString a = QStringLiteral("10.2.2.2");
    std::vector<LoginRateLimiter::Charge> running;
    for (int i = 0; i < 31; ++i) {
        LoginRateLimiter::Charge c = limiter.charge(a, true, T0);
        if (c.granted)
            running.push_back(c);
    }
    EXPECT_EQ(int(running.size()), LoginRateLimiter::FAILURES_PER_WINDOW);
    for (const auto &c : running)
        limiter.settle(c, false, T0 + 1s);
    EXPECT_FALSE(limiter.allowed(a, T0 + 2s));

    // An attempt that matched takes its charge back, so it frees its place again.
    LoginRateLimiter fresh;
    for (int i = 0; i < 10; ++i)
        succeed(fresh, a, T0 + 1s * i);
    EXPECT_TRUE(fresh.charge(a, true, T0 + 10s).granted);
}

TEST(LoginRateLimiter, SuccessKeepsFailuresAndEscalationDecaysOnlyWithTime)
{
    LoginRateLimiter limiter;
    const QString a = QStringLiteral("10.3.3.3");
    for (int i = 0; i < 4; ++i)
        fail(limiter, a, T0);
    succeed(limiter, a, T0 + 1s);
    EXPECT_TRUE(fail(limiter, a, T0 + 2s)) << "a success in between does not wipe the failures";
    EXPECT_EQ(limiter.lockout_left(a, T0 + 2s), 30s);

    auto t = T0 + 40s;
    succeed(limiter, a, t);
    for (int i = 0; i < 5; ++i)
        fail(limiter, a, t);
    EXPECT_EQ(limiter.lockout_left(a, t), 60s) << "a success does not reset the escalation";

    // Every quiet hour after the last lock-out takes one doubling back.
    t += 60s + LoginRateLimiter::ESCALATION_DECAY;
    for (int i = 0; i < 5; ++i)
        fail(limiter, a, t);
    EXPECT_EQ(limiter.lockout_left(a, t), 60s);
    t += 60s + 2 * LoginRateLimiter::ESCALATION_DECAY;
    for (int i = 0; i < 5; ++i)
        fail(limiter, a, t);
    EXPECT_EQ(limiter.lockout_left(a, t), 30s);
}

TEST(LoginRateLimiter, PastTheOverallBudgetStrangersWaitAndNobodyIsRefused)
{
    LoginRateLimiter limiter;
    const QString owner = QStringLiteral("10.5.0.1");
    succeed(limiter, owner, T0);
    // Four guesses from each of five addresses: none of them locked out, the budget spent.
    for (int i = 0; i < LoginRateLimiter::OVERALL_BUDGET; ++i)
        EXPECT_FALSE(fail(limiter, QStringLiteral("10.5.1.%1").arg(i / 4), T0 + 1s));
    const LoginRateLimiter::Charge stranger =
        limiter.charge(QStringLiteral("10.5.2.1"), true, T0 + 2s);
    EXPECT_TRUE(stranger.granted);
    EXPECT_EQ(stranger.delay, LoginRateLimiter::CHECK_DELAY);
    const LoginRateLimiter::Charge known = limiter.charge(owner, true, T0 + 2s);
    EXPECT_TRUE(known.granted);
    EXPECT_EQ(known.delay.count(), 0) << "an address that logged in before is not slowed";
    limiter.settle(stranger, true, T0 + 3s);
    limiter.settle(known, true, T0 + 3s);
    const LoginRateLimiter::Charge again =
        limiter.charge(QStringLiteral("10.5.2.1"), true, T0 + 4s);
    EXPECT_EQ(again.delay.count(), 0) << "a stranger that logged in is known from then on";
    limiter.settle(again, true, T0 + 4s);

    // One failure is forgiven per decay period; checks still running count against the rest.
    const auto later = T0 + 1s + LoginRateLimiter::BUDGET_DECAY;
    const LoginRateLimiter::Charge first = limiter.charge(QStringLiteral("10.5.3.1"), true, later);
    EXPECT_EQ(first.delay.count(), 0);
    EXPECT_EQ(limiter.charge(QStringLiteral("10.5.3.2"), true, later).delay,
        LoginRateLimiter::CHECK_DELAY);

    // Nothing to check is nothing charged.
    LoginRateLimiter idle;
    for (int i = 0; i < 3 * LoginRateLimiter::OVERALL_BUDGET; ++i) {
        const LoginRateLimiter::Charge c =
            idle.charge(QStringLiteral("10.6.0.%1").arg(i), false, T0);
        EXPECT_TRUE(c.granted);
        EXPECT_FALSE(idle.settle(c, false, T0));
    }
    EXPECT_EQ(idle.charge(QStringLiteral("10.6.1.1"), true, T0).delay.count(), 0);
}
