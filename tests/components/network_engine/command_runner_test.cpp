// Remote commands run in the shell with their output captured, cut and bounded in time.
#include <gtest/gtest.h>

#include "components/network_engine/command_runner.h"

using network_engine::CommandRunner;

TEST(CommandRunner, OutputErrorsLimitsAndTimeouts)
{
    EXPECT_EQ(CommandRunner::run(QStringLiteral("echo merhaba; echo hata 1>&2")),
        QStringLiteral("merhaba\nhata\n"));
    EXPECT_TRUE(CommandRunner::run(QStringLiteral("exit 3")).isEmpty());

    const QString big = CommandRunner::run(QStringLiteral("yes x | head -c 400000"));
    EXPECT_TRUE(big.startsWith(QStringLiteral("x\nx\n")));
    EXPECT_TRUE(big.endsWith(QStringLiteral("sınırında kesildi.]")));
    EXPECT_LT(big.size(), CommandRunner::MAX_OUTPUT_BYTES + 100);

    const QString slow = CommandRunner::run(QStringLiteral("echo önce; sleep 30"), 1000);
    EXPECT_TRUE(slow.startsWith(QStringLiteral("önce\n")));
    EXPECT_TRUE(slow.endsWith(QStringLiteral("bitmedi ve durduruldu.]")));
}

TEST(CommandRunner, TimeOutEndsTheWholePipeline)
{
    CommandRunner::run(QStringLiteral("sleep 40 & sleep 40"), 500);
    // The backgrounded sleep was in the command's session and ended with it.
    EXPECT_EQ(CommandRunner::run(QStringLiteral("pgrep -f 'sleep 4[0]' | wc -l")).trimmed(),
        QStringLiteral("0"));
}
