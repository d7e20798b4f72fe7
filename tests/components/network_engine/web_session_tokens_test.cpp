// The web console's login tokens: 256 random bits each, an anti-forgery value of their own,
// and an end by idleness, by age, by logout, by a key lock set since and by clearing, on a
// clock the test sets.
#include <chrono>

#include <gtest/gtest.h>

#include "components/network_engine/web_session_tokens.h"

using network_engine::WebSessionTokens;
using namespace std::chrono_literals;

namespace {

const WebSessionTokens::Clock::time_point T0{std::chrono::hours(1000)};

} // namespace

TEST(WebSessionTokensTest, TokensLiveUntilIdleOldRevokedOrCleared)
{
    struct Case
    {
        const char *what;
        std::chrono::seconds used_every; // 0: only checked once, at `at`
        std::chrono::seconds at;
        bool revoke;
        quint64 lock_generation; // when checked; issued under 7
        bool alive;
    };
    const Case cases[] = {
        {"fresh", 0s, 1s, false, 7, true},
        {"idle too long", 0s, 30min, false, 7, false},
        {"kept alive by use", 20min, 2h, false, 7, true},
        {"too old even when used", 20min, 12h, false, 7, false},
        {"logged out", 0s, 1s, true, 7, false},
        {"key lock set since", 0s, 1s, false, 8, false},
    };
    for (const Case &c : cases) {
        WebSessionTokens tokens(30min, 12h);
        const WebSessionTokens::Issued issued = tokens.issue(7, T0);
        EXPECT_EQ(issued.token.size(), 64) << c.what;
        EXPECT_EQ(issued.csrf.size(), 64) << c.what;
        EXPECT_NE(issued.token, issued.csrf) << c.what;
        if (c.revoke)
            tokens.revoke(issued.token);
        std::optional<QByteArray> csrf;
        if (c.used_every.count() == 0) {
            csrf = tokens.csrf_for(issued.token, c.lock_generation, T0 + c.at);
        } else {
            for (auto t = c.used_every; t <= c.at; t += c.used_every)
                csrf = tokens.csrf_for(issued.token, c.lock_generation, T0 + t);
        }
        EXPECT_EQ(csrf.has_value(), c.alive) << c.what;
        if (c.alive && csrf) {
            EXPECT_EQ(*csrf, issued.csrf) << c.what;
        }
    }
}

TEST(WebSessionTokensTest, UnknownTokensClearingAndTheCapEndLogins)
{
    WebSessionTokens tokens(30min, 12h);
    const WebSessionTokens::Issued first = tokens.issue(0, T0);
    EXPECT_FALSE(tokens.csrf_for(QByteArray(64, '0'), 0, T0));
    EXPECT_FALSE(tokens.csrf_for(first.token.left(63), 0, T0));
    EXPECT_FALSE(tokens.csrf_for(first.csrf, 0, T0)); // the page's value is no login
    // A new login beyond the cap ends the oldest one only.
    WebSessionTokens::Issued last;
    for (int i = 1; i <= WebSessionTokens::MAX_TOKENS; ++i)
        last = tokens.issue(0, T0 + std::chrono::seconds(i));
    EXPECT_FALSE(tokens.csrf_for(first.token, 0, T0 + 20s));
    EXPECT_TRUE(tokens.csrf_for(last.token, 0, T0 + 20s));
    tokens.clear();
    EXPECT_FALSE(tokens.csrf_for(last.token, 0, T0 + 21s));
}
