// Pointer coordinates on the virtual desktop: a point relative to the operator's monitor becomes
// a desktop pixel, and that pixel SendInput's absolute coordinates.
#include <gtest/gtest.h>

#include "components/os_bridge/desktop_coordinates.h"

using namespace os_bridge;

namespace {

// A second monitor left of and above the primary one: the desktop starts at (-1920, -300).
const DesktopRect TWO_MONITORS{-1920, -300, 3840, 1380};
const MonitorInfo PRIMARY{0, 0, 0, 1920, 1080, true};
const MonitorInfo LEFT{1, -1920, -300, 1920, 1200, false};

} // namespace

TEST(DesktopCoordinates, PointsAreClampedIntoTheMonitor)
{
    const struct
    {
        MonitorInfo monitor;
        int x, y;
        QPoint expected;
    } cases[] = {
        {PRIMARY, 10, 20, {10, 20}},
        {PRIMARY, -5, 5000, {0, 1079}},
        {PRIMARY, 1000000, -1000000, {1919, 0}},
        {LEFT, 0, 0, {-1920, -300}},
        {LEFT, 1919, 1199, {-1, 899}},
        {LEFT, 2500, -7, {-1, -300}},
        // A monitor list a moment old that reaches past the desktop: the desktop wins.
        {MonitorInfo{2, 1920, 0, 1280, 1024, false}, 5, 5, {1919, 5}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(desktop_point(c.monitor, c.x, c.y, TWO_MONITORS), c.expected)
            << c.monitor.index << " " << c.x << "," << c.y;
    }
}

TEST(DesktopCoordinates, NormalisedCoordinatesLandOnTheirPixel)
{
    EXPECT_EQ(normalised_point({-1920, -300}, TWO_MONITORS), QPoint(8, 23));
    EXPECT_EQ(normalised_point({1919, 1079}, TWO_MONITORS), QPoint(65527, 65512));
    EXPECT_EQ(normalised_point({0, 0}, DesktopRect{0, 0, 1, 1}), QPoint(0, 0));

    // Windows scales back with truncation on some versions and rounding on others; either
    // way every pixel of the desktop must come out as itself.
    for (const int length : {640, 1080, 1366, 1920, 3840, 5760, 7680, 15360}) {
        for (const int origin : {0, -1920, -length + 1}) {
            const DesktopRect desktop{origin, 0, length, 1};
            for (int pixel = origin; pixel < origin + length; ++pixel) {
                const int n = normalised_point({pixel, 0}, desktop).x();
                ASSERT_GE(n, 0);
                ASSERT_LE(n, 65535);
                const long long truncated = (long long)n * length / 65536;
                const long long rounded = ((long long)n * (length - 1) * 2 + 65535) / (2 * 65535);
                ASSERT_EQ(origin + truncated, pixel) << length << " " << origin;
                ASSERT_EQ(origin + rounded, pixel) << length << " " << origin;
            }
        }
    }
}
