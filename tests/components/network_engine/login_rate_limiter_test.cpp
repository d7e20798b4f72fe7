// Password guessing is slowed per address with growing lock-outs that only time forgives,
// attempts count from the moment they start, the temporary password stops working after too
// many failures until it is renewed, and the unattended password has a budget across all
// addresses.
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
    return limiter.settle(limiter.charge(address, true, true, t), false, t);
}

void succeed(LoginRateLimiter &limiter, const QString &address, Clock::time_point t)
{
    limiter.settle(limiter.charge(address, true, true, t), true, t);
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
    EXPECT_FALSE(limiter.charge(a, true, true, t + 5s).granted);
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
        LoginRateLimiter::Charge c = limiter.charge(a, true, true, T0);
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
    EXPECT_TRUE(fresh.charge(a, true, true, T0 + 10s).granted);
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

TEST(LoginRateLimiter, SessionPasswordBudgetUntilRenewed)
{
    LoginRateLimiter limiter;
    for (int i = 0; i < LoginRateLimiter::SESSION_PASSWORD_BUDGET; ++i) {
        EXPECT_TRUE(limiter.session_password_usable());
        fail(limiter, QStringLiteral("10.0.0.%1").arg(i), T0);
    }
    EXPECT_FALSE(limiter.session_password_usable());
    const LoginRateLimiter::Charge c = limiter.charge(QStringLiteral("10.9.9.9"), true, false, T0);
    EXPECT_TRUE(c.granted);
    EXPECT_FALSE(c.session);
    EXPECT_TRUE(c.session_retired);
    limiter.session_password_renewed();
    EXPECT_TRUE(limiter.session_password_usable());
    EXPECT_TRUE(limiter.charge(QStringLiteral("10.9.9.9"), true, false, T0).session);
}

TEST(LoginRateLimiter, UnattendedPasswordHasABudgetAcrossAllAddresses)
{
    LoginRateLimiter limiter;
    // Every guess from a fresh address, all of them running at once.
    std::vector<LoginRateLimiter::Charge> running;
    for (int i = 0; i < LoginRateLimiter::UNATTENDED_BUDGET; ++i) {
        running.push_back(limiter.charge(QStringLiteral("10.4.0.%1").arg(i), false, true, T0));
        EXPECT_TRUE(running.back().unattended);
    }
    const LoginRateLimiter::Charge over =
        limiter.charge(QStringLiteral("10.4.1.1"), true, true, T0);
    EXPECT_TRUE(over.granted);
    EXPECT_TRUE(over.session) << "the temporary password has a budget of its own";
    EXPECT_FALSE(over.unattended);
    EXPECT_TRUE(over.unattended_withheld);
    limiter.settle(over, false, T0);
    for (const auto &c : running)
        limiter.settle(c, false, T0);

    // One guess is forgiven per decay period, not the whole budget at once.
    const auto later = T0 + LoginRateLimiter::UNATTENDED_DECAY;
    const LoginRateLimiter::Charge one =
        limiter.charge(QStringLiteral("10.4.2.1"), false, true, later);
    EXPECT_TRUE(one.unattended);
    EXPECT_FALSE(limiter.charge(QStringLiteral("10.4.2.2"), false, true, later).unattended);
    limiter.settle(one, true, later);
    EXPECT_TRUE(limiter.charge(QStringLiteral("10.4.2.3"), false, true, later).unattended)
        << "a matched guess gives its charge back";
}
