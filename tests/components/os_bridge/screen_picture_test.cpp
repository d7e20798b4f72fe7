// The operator's screen pictures: each frame converted only where it changed, into pictures
// used again, and still the same pixels a full conversion gives.
#include <cstdint>
#include <deque>
#include <vector>

#include <QPoint>
#include <QRect>

#include <gtest/gtest.h>

#include "components/os_bridge.h"

using namespace os_bridge;

namespace {

constexpr int W = 320;
constexpr int H = 240;

// A still background with one patch that changes: where, how large and what it shows.
struct Scene
{
    std::vector<std::uint8_t> bgrx = std::vector<std::uint8_t>(std::size_t(W) * H * 4);

    Scene()
    {
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                // Flat 32-pixel tiles, as a desktop mostly is: the encoder gets them right at
                // once, so later frames change nothing outside the patch.
                paint(x, y, std::uint8_t(x / 32 * 25), std::uint8_t(y / 32 * 30), 90);
            }
        }
    }

    void paint(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        std::uint8_t *p = &bgrx[(std::size_t(y) * W + x) * 4];
        p[0] = b;
        p[1] = g;
        p[2] = r;
        p[3] = 0;
    }

    void patch(const QRect &r, int frame)
    {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                paint(x, y, std::uint8_t(frame * 40 + x), std::uint8_t(200 - frame * 20),
                    std::uint8_t((x / 8 + y / 8 + frame) % 2 * 200));
            }
        }
    }

    CapturedFrame frame() const
    {
        CapturedFrame f;
        f.bgrx = bgrx.data();
        f.stride = W * 4;
        f.width = W;
        f.height = H;
        return f;
    }
};

VideoSettings h264_settings()
{
    VideoSettings s;
    s.codec = QStringLiteral("h264");
    s.scale_factor = 1.0;
    s.quality = 82;
    s.fps = 30;
    return s;
}

// The BGRX picture against the same frame decoded to RGB888 in one full conversion.
void expect_same_pixels(const DecodedImage &shown, const DecodedImage &full, int frame)
{
    ASSERT_EQ(shown.width, full.width);
    ASSERT_EQ(shown.height, full.height);
    const auto *a = reinterpret_cast<const std::uint8_t *>(shown.rgb.constData());
    const auto *b = reinterpret_cast<const std::uint8_t *>(full.rgb.constData());
    int wrong = 0;
    for (int i = 0; i < full.width * full.height; ++i) {
        wrong +=
            a[i * 4 + 2] != b[i * 3] || a[i * 4 + 1] != b[i * 3 + 1] || a[i * 4] != b[i * 3 + 2];
    }
    EXPECT_EQ(wrong, 0) << "frame " << frame;
}

} // namespace

// Where two full conversions of consecutive frames differ.
std::vector<QPoint> differences(const DecodedImage &a, const DecodedImage &b)
{
    std::vector<QPoint> out;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const int at = (y * a.width + x) * 3;
            if (a.rgb.mid(at, 3) != b.rgb.mid(at, 3)) {
                out.emplace_back(x, y);
            }
        }
    }
    return out;
}

bool covers(const QVector<QRect> &rects, const QPoint &p)
{
    for (const QRect &r : rects) {
        if (r.contains(p)) {
            return true;
        }
    }
    return false;
}

// Patches of several sizes and places, pictures held back as a slow screen would hold them
// (so that reused pictures are several frames behind): every shown picture equals the full
// conversion, the changes named cover every pixel that changed and little else, and the
// pictures are a handful made at the start.
TEST(ScreenPictures, OnlyChangesAreConvertedAndThePixelsMatchAFullConversion)
{
    struct Step
    {
        QRect patch;
        int held; // pictures the "screen" keeps after this frame
    };
    const Step steps[] = {{QRect(100, 60, 40, 30), 1}, {QRect(100, 60, 40, 30), 1},
        {QRect(8, 200, 300, 20), 2}, {QRect(250, 10, 17, 90), 3}, {QRect(0, 0, 16, 16), 1},
        {QRect(33, 77, 70, 70), 2}, {QRect(160, 120, 160, 120), 3}, {QRect(101, 61, 3, 3), 1},
        {QRect(300, 230, 20, 10), 1}, {QRect(0, 0, W, H), 2}};
    VideoEncoder encoder;
    encoder.set_settings(h264_settings());
    ScreenFrameDecoder shown;
    shown.set_display_box(W, H);
    ScreenFrameDecoder full;
    Scene scene;
    std::deque<DecodedImage> held;
    const QByteArray first = *encoder.encode(scene.frame());
    DecodedImage previous = *full.decode_packet(first);
    held.push_back(*shown.decode_packet(first));
    int frame = 0;
    for (const Step &step : steps) {
        SCOPED_TRACE(++frame);
        scene.patch(step.patch, frame);
        const auto payload = encoder.encode(scene.frame());
        ASSERT_TRUE(payload.has_value());
        const auto picture = shown.decode_packet(*payload);
        const auto reference = full.decode_packet(*payload);
        ASSERT_TRUE(picture && reference);
        expect_same_pixels(*picture, *reference, frame);
        ASSERT_TRUE(picture->partial);
        for (const QPoint &p : differences(previous, *reference)) {
            ASSERT_TRUE(covers(picture->changed, p)) << p.x() << "," << p.y();
        }
        if (step.patch.width() < W / 2) {
            int area = 0;
            for (const QRect &r : picture->changed) {
                area += r.width() * r.height();
            }
            EXPECT_LT(area, W * H / 2) << "a small change converts a small part";
        }
        previous = *reference;
        held.push_back(*picture);
        while (int(held.size()) > step.held) {
            held.pop_front();
        }
    }
    EXPECT_LE(shown.pictures_allocated(), 4) << "pictures are reused, not made per frame";
}

// An encoder and a decoder whose pictures are for a screen of the scene's size.
struct Pipeline
{
    VideoEncoder encoder;
    ScreenFrameDecoder decoder;
    Scene scene;

    Pipeline()
    {
        encoder.set_settings(h264_settings());
        decoder.set_display_box(W, H);
    }
};

// A picture still held elsewhere is never written: the next frame goes into another one.
TEST(ScreenPictures, APictureHeldElsewhereKeepsItsPixels)
{
    Pipeline p;
    const DecodedImage first = *p.decoder.decode_packet(*p.encoder.encode(p.scene.frame()));
    const QByteArray before(first.rgb.constData(), first.rgb.size());
    for (int i = 0; i < 3; ++i) {
        p.scene.patch(QRect(0, 0, W, H / 2), i);
        const auto next = p.decoder.decode_packet(*p.encoder.encode(p.scene.frame()));
        ASSERT_TRUE(next.has_value());
        EXPECT_NE(next->rgb.constData(), first.rgb.constData());
    }
    EXPECT_EQ(QByteArray(first.rgb.constData(), first.rgb.size()), before);
}

// A frame that shows what the one before showed (a keyframe of the same picture, as the host's
// refresh sends): the picture shown before is shown again, and nothing is converted.
TEST(ScreenPictures, AStillFrameConvertsNothing)
{
    Pipeline p;
    const QByteArray keyframe = *p.encoder.encode(p.scene.frame());
    const DecodedImage first = *p.decoder.decode_packet(keyframe);
    const auto again = p.decoder.decode_packet(keyframe);
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->partial);
    EXPECT_TRUE(again->changed.isEmpty());
    EXPECT_EQ(again->rgb.constData(), first.rgb.constData());
    EXPECT_EQ(p.decoder.pictures_allocated(), 1);
}
