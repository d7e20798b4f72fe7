// DuplicationRetry: when desktop duplication is tried again after a refusal or a loss.
#include <gtest/gtest.h>

#include "components/os_bridge/duplication_retry.h"

using namespace os_bridge;
using namespace std::chrono_literals;

TEST(DuplicationRetry, RefusalsPauseLongerEachTimeUpToABound)
{
    DuplicationRetry retry;
    auto t = DuplicationRetry::Clock::time_point{} + 1h;
    EXPECT_TRUE(retry.due(t));
    // Each refusal waits twice as long as the one before, up to thirty seconds.
    for (const auto pause : {2s, 4s, 8s, 16s, 30s, 30s}) {
        retry.refused(t);
        EXPECT_FALSE(retry.due(t + pause - 1ms)) << pause.count();
        EXPECT_TRUE(retry.due(t + pause)) << pause.count();
        t += pause;
    }
    // Once it works (or a working one was lost), the next try is at once and short pauses
    // start again.
    retry.ready();
    EXPECT_TRUE(retry.due(t));
    retry.refused(t);
    EXPECT_TRUE(retry.due(t + 2s));
    EXPECT_FALSE(retry.due(t + 2s - 1ms));
}

TEST(DuplicationRetry, NotImplementedIsNeverTriedAgain)
{
    DuplicationRetry retry;
    const auto t = DuplicationRetry::Clock::time_point{} + 1h;
    retry.unsupported();
    retry.ready();
    EXPECT_FALSE(retry.due(t));
    EXPECT_FALSE(retry.due(t + 24h));
}
