// A capture that names its damage: only the damage is converted, a still screen costs no
// conversion at all, and the stream is byte for byte the one a full conversion gives.
#include <cstdint>
#include <vector>

#include <QRect>

#include <gtest/gtest.h>

#include "components/os_bridge.h"

using namespace os_bridge;

namespace {

constexpr int W = 320;
constexpr int H = 240;

struct Screen
{
    std::vector<std::uint8_t> bgrx = std::vector<std::uint8_t>(std::size_t(W) * H * 4, 40);
    std::uint64_t serial = 0;

    void paint(const QRect &r, int shade)
    {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                std::uint8_t *p = &bgrx[(std::size_t(y) * W + x) * 4];
                p[0] = std::uint8_t(shade + x);
                p[1] = std::uint8_t(shade * 3 + y);
                p[2] = std::uint8_t(255 - shade);
            }
        }
    }

    // The next capture of the same capturer, naming damage.
    CapturedFrame frame(const QVector<QRect> &damage)
    {
        CapturedFrame f;
        f.bgrx = bgrx.data();
        f.stride = W * 4;
        f.width = W;
        f.height = H;
        f.damage_known = true;
        f.damage = damage;
        f.serial = ++serial;
        return f;
    }
};

VideoSettings settings(double scale)
{
    VideoSettings s;
    s.codec = QStringLiteral("h264");
    s.scale_factor = scale;
    s.quality = 82;
    s.fps = 30;
    return s;
}

std::int64_t even_area(const QRect &r)
{
    const int x0 = r.x() & ~1;
    const int y0 = r.y() & ~1;
    const int x1 = std::min(W, (r.x() + r.width() + 1) & ~1);
    const int y1 = std::min(H, (r.y() + r.height() + 1) & ~1);
    return std::int64_t(x1 - x0) * (y1 - y0);
}

} // namespace

// Odd edges, one pixel, a rectangle at the far corner, two at once and the whole screen, at
// full size and scaled: the payloads equal those of an encoder that converts every frame.
TEST(DamagedCapture, OnlyTheDamageIsConvertedAndTheStreamIsUnchanged)
{
    const QVector<QVector<QRect>> steps = {{QRect(11, 7, 33, 21)}, {QRect(100, 100, 1, 1)},
        {QRect(300, 220, 20, 20)}, {QRect(0, 0, 17, 240), QRect(200, 50, 40, 3)},
        {QRect(0, 0, W, H)}, {QRect(61, 33, 150, 99)}};
    for (const double scale : {1.0, 0.5}) {
        SCOPED_TRACE(scale);
        VideoEncoder damaged;
        VideoEncoder whole;
        damaged.set_settings(settings(scale));
        whole.set_settings(settings(scale));
        Screen screen;
        CapturedFrame first = screen.frame({QRect(0, 0, W, H)});
        ASSERT_EQ(damaged.encode(first), whole.encode(first));
        int shade = 0;
        for (const QVector<QRect> &damage : steps) {
            std::int64_t area = 0;
            for (const QRect &r : damage) {
                screen.paint(r, shade += 30);
                area += even_area(r);
            }
            CapturedFrame frame = screen.frame(damage);
            const auto a = damaged.encode(frame);
            EXPECT_EQ(damaged.last_stats().converted_pixels, area);
            frame.damage_known = false;
            const auto b = whole.encode(frame);
            EXPECT_EQ(whole.last_stats().converted_pixels, std::int64_t(W) * H);
            ASSERT_TRUE(a.has_value());
            EXPECT_EQ(*a, *b) << "the stream differs from a full conversion";
        }
    }
}

TEST(DamagedCapture, AStillScreenCostsNoConversion)
{
    VideoEncoder encoder;
    encoder.set_settings(settings(1.0));
    Screen screen;
    ASSERT_TRUE(encoder.encode(screen.frame({QRect(0, 0, W, H)})).has_value());
    EXPECT_FALSE(encoder.encode(screen.frame({})).has_value()) << "nothing changed";
    EXPECT_EQ(encoder.last_stats().converted_pixels, 0);
    encoder.request_keyframe();
    const auto refresh = encoder.encode(screen.frame({}));
    ASSERT_TRUE(refresh.has_value()) << "a keyframe asked for is sent even when still";
    EXPECT_EQ(encoder.last_stats().converted_pixels, 0);
}

TEST(DamagedCapture, AMissedCaptureMeansAFullConversion)
{
    VideoEncoder encoder;
    encoder.set_settings(settings(1.0));
    Screen screen;
    ASSERT_TRUE(encoder.encode(screen.frame({QRect(0, 0, W, H)})).has_value());
    screen.frame({QRect(0, 0, 8, 8)}); // a capture the encoder never saw
    screen.paint(QRect(0, 0, 8, 8), 90);
    ASSERT_TRUE(encoder.encode(screen.frame({QRect(50, 50, 8, 8)})).has_value());
    EXPECT_EQ(encoder.last_stats().converted_pixels, std::int64_t(W) * H);
}
