// The host's telemetry record carries every figure the operator's panel reads.
#include <QJsonArray>

#include <gtest/gtest.h>

#include "components/network_engine/system_telemetry.h"

using network_engine::SystemTelemetry;

TEST(SystemTelemetry, SampleHasPlausibleFigures)
{
    SystemTelemetry t;
    t.sample();
    const QJsonObject s = t.sample();
    for (const char *key : {"hostname", "username", "os_name", "arch", "uptime"})
        EXPECT_FALSE(s.value(QLatin1String(key)).toString().isEmpty()) << key;
    for (const char *key : {"cpu_percent", "ram_percent", "disk_percent"}) {
        EXPECT_TRUE(s.value(QLatin1String(key)).isDouble()) << key;
        EXPECT_GE(s.value(QLatin1String(key)).toDouble(), 0.0) << key;
        EXPECT_LE(s.value(QLatin1String(key)).toDouble(), 100.0) << key;
    }
    EXPECT_GT(s.value(QStringLiteral("ram_total_gb")).toDouble(), 0.0);
    EXPECT_TRUE(s.value(QStringLiteral("local_ips")).isArray());
}

TEST(SystemTelemetry, UptimeText)
{
    EXPECT_EQ(SystemTelemetry::format_uptime(59), QStringLiteral("00:00"));
    EXPECT_EQ(SystemTelemetry::format_uptime(3 * 3600 + 5 * 60), QStringLiteral("03:05"));
    EXPECT_EQ(SystemTelemetry::format_uptime(2 * 86400 + 4 * 3600 + 7 * 60),
        QStringLiteral("2 gün 04:07"));
}
