// DirtyRegion: the changed parts of a picture as a few rectangles that cover every change.
#include <random>

#include <gtest/gtest.h>

#include "components/os_bridge/dirty_region.h"

using namespace os_bridge;

TEST(DirtyRegion, MergesWhatOverlapsOrTouchesAndClips)
{
    const struct
    {
        const char *what;
        std::vector<PixelRect> added;
        std::vector<PixelRect> expected;
    } cases[] = {
        {"apart", {{0, 0, 10, 10}, {20, 20, 30, 30}}, {{0, 0, 10, 10}, {20, 20, 30, 30}}},
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 15, 15}}, {{0, 0, 15, 15}}},
        {"touching", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}},
        {"inside", {{0, 0, 50, 50}, {10, 10, 20, 20}}, {{0, 0, 50, 50}}},
        // The third joins the first two, and the result then takes in the fourth.
        {"bridged", {{0, 0, 10, 10}, {30, 0, 40, 10}, {5, 0, 35, 10}, {38, 9, 60, 30}},
            {{0, 0, 60, 30}}},
        {"clipped", {{-10, -10, 5, 5}, {90, 70, 200, 200}}, {{0, 0, 5, 5}, {90, 70, 100, 80}}},
        {"empty or outside", {{5, 5, 5, 9}, {7, 7, 3, 3}, {100, 0, 120, 10}, {0, -9, 9, 0}}, {}},
    };
    for (const auto &c : cases) {
        DirtyRegion region;
        region.reset(100, 80);
        for (const PixelRect &r : c.added) {
            region.add(r);
        }
        EXPECT_EQ(region.rects(), c.expected) << c.what;
        EXPECT_EQ(region.empty(), c.expected.empty()) << c.what;
    }
}

TEST(DirtyRegion, CoversEveryChangeWithFewRectanglesApart)
{
    constexpr int W = 300;
    constexpr int H = 200;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> x(-20, W + 20);
    std::uniform_int_distribution<int> y(-20, H + 20);
    std::uniform_int_distribution<int> size(1, 25);
    for (int round = 0; round < 50; ++round) {
        DirtyRegion region;
        region.reset(W, H);
        std::vector<bool> changed(W * H, false);
        for (int i = 0; i < 60; ++i) {
            const int left = x(random);
            const int top = y(random);
            const PixelRect r{left, top, left + size(random), top + size(random)};
            region.add(r);
            for (int py = std::max(0, r.top); py < std::min(H, r.bottom); ++py) {
                for (int px = std::max(0, r.left); px < std::min(W, r.right); ++px) {
                    changed[py * W + px] = true;
                }
            }
        }
        const std::vector<PixelRect> &rects = region.rects();
        ASSERT_LE(int(rects.size()), DirtyRegion::MAX_RECTS);
        std::vector<int> covered(W * H, 0);
        for (const PixelRect &r : rects) {
            ASSERT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= W && r.bottom <= H && !r.empty());
            for (int py = r.top; py < r.bottom; ++py) {
                for (int px = r.left; px < r.right; ++px) {
                    ++covered[py * W + px];
                }
            }
        }
        for (int i = 0; i < W * H; ++i) {
            ASSERT_FALSE(changed[i] && covered[i] == 0) << "round " << round << " pixel " << i;
            // Rectangles never overlap, so no pixel is copied twice.
            ASSERT_LE(covered[i], 1) << "round " << round << " pixel " << i;
        }
    }
}

TEST(DirtyRegion, WholePictureAndReset)
{
    DirtyRegion region;
    region.reset(64, 48);
    region.add({1, 1, 2, 2});
    region.add_all();
    EXPECT_EQ(region.rects(), (std::vector<PixelRect>{{0, 0, 64, 48}}));
    region.clear();
    EXPECT_TRUE(region.empty());
    region.add_all();
    region.reset(32, 32);
    EXPECT_TRUE(region.empty());
    region.reset(0, 0);
    region.add_all();
    EXPECT_TRUE(region.empty());
}
