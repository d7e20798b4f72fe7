// Screen frames end to end: VideoEncoder payloads through ScreenFrameDecoder, and what the
// decoder does with damaged or malformed payloads.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "components/os_bridge.h"

using namespace os_bridge;

namespace {

constexpr int W = 320;
constexpr int H = 240;
constexpr int BLOCK = 40;

struct Rgb
{
    int r, g, b;
};

// Flat blocks of distinct colours; shift moves the pattern right so frames differ.
Rgb block_colour(int bx, int by)
{
    return Rgb{(bx * 37 + by * 11) % 200 + 30, (bx * 13 + by * 53) % 200 + 30,
        (bx * 71 + by * 29) % 200 + 30};
}

struct Picture
{
    std::vector<std::uint8_t> bgrx;
    int shift = 0;

    explicit Picture(int shift_by = 0)
        : bgrx(std::size_t(W) * H * 4)
        , shift(shift_by)
    {
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const Rgb c = colour_at(x, y);
                std::uint8_t *p = &bgrx[(std::size_t(y) * W + x) * 4];
                p[0] = std::uint8_t(c.b);
                p[1] = std::uint8_t(c.g);
                p[2] = std::uint8_t(c.r);
                p[3] = 0;
            }
        }
    }

    Rgb colour_at(int x, int y) const
    {
        return block_colour(((x + shift) / BLOCK) % 64, y / BLOCK);
    }

    CapturedFrame frame(int monitor = 0) const
    {
        CapturedFrame f;
        f.bgrx = bgrx.data();
        f.stride = W * 4;
        f.width = W;
        f.height = H;
        f.monitor_index = monitor;
        f.capture_time_us = 1'700'000'000'000'000;
        return f;
    }
};

// Compares the centre of every block of the source with the decoded picture, which may be
// scaled; tolerance per channel.
void expect_blocks_match(const Picture &src, const DecodedImage &image, int tolerance)
{
    const int depth = image.bgrx ? 4 : 3;
    ASSERT_EQ(image.rgb.size(), image.width * image.height * depth);
    for (int by = 0; by < H / BLOCK; ++by) {
        for (int bx = 0; bx < W / BLOCK; ++bx) {
            const int sx = bx * BLOCK + BLOCK / 2 - src.shift % BLOCK;
            const int sy = by * BLOCK + BLOCK / 2;
            if (sx < 0) {
                continue;
            }
            const Rgb want = src.colour_at(sx, sy);
            const int dx = sx * image.width / W;
            const int dy = sy * image.height / H;
            const auto *p = reinterpret_cast<const std::uint8_t *>(image.rgb.constData())
                + (std::size_t(dy) * image.width + dx) * depth;
            EXPECT_NEAR(p[image.bgrx ? 2 : 0], want.r, tolerance) << "block " << bx << "," << by;
            EXPECT_NEAR(p[1], want.g, tolerance) << "block " << bx << "," << by;
            EXPECT_NEAR(p[image.bgrx ? 0 : 2], want.b, tolerance) << "block " << bx << "," << by;
            if (image.bgrx) {
                EXPECT_EQ(p[3], 255) << "block " << bx << "," << by;
            }
        }
    }
}

VideoSettings settings_for(const char *codec, double scale = 1.0, int quality = 82)
{
    VideoSettings s;
    s.codec = QString::fromLatin1(codec);
    s.scale_factor = scale;
    s.quality = quality;
    s.fps = 30;
    return s;
}

std::uint32_t be32(const QByteArray &b, int at)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        v = (v << 8) | std::uint8_t(b.at(at + i));
    }
    return v;
}

QByteArray header(char codec, char flags, std::uint32_t w, std::uint32_t h)
{
    QByteArray b("QVF1");
    b.append(codec).append(flags).append(char(0)).append(char(0));
    for (std::uint32_t v : {w, h}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            b.append(char((v >> shift) & 0xff));
        }
    }
    b.append(QByteArray(12, '\0'));
    return b;
}

} // namespace

class CodecRoundTrip : public ::testing::TestWithParam<const char *>
{
};

TEST_P(CodecRoundTrip, PicturesSurviveWithinTolerance)
{
    VideoEncoder encoder;
    encoder.set_settings(settings_for(GetParam()));
    ScreenFrameDecoder decoder;
    for (int i = 0; i < 5; ++i) {
        const Picture picture(i * 7);
        const auto payload = encoder.encode(picture.frame());
        ASSERT_TRUE(payload.has_value()) << "frame " << i;
        const auto image = decoder.decode_packet(*payload);
        ASSERT_TRUE(image.has_value()) << "frame " << i;
        EXPECT_EQ(image->width, W);
        EXPECT_EQ(image->height, H);
        expect_blocks_match(picture, *image, 20);
        EXPECT_FALSE(decoder.needs_keyframe);
    }
    EXPECT_EQ(decoder.orig_width, W);
    EXPECT_EQ(decoder.orig_height, H);
}

TEST_P(CodecRoundTrip, ScaledCaptureKeepsTheOriginalSize)
{
    VideoEncoder encoder;
    encoder.set_settings(settings_for(GetParam(), 0.5));
    ScreenFrameDecoder decoder;
    const Picture picture;
    const auto image = decoder.decode_packet(*encoder.encode(picture.frame()));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, W / 2);
    EXPECT_EQ(image->height, H / 2);
    EXPECT_EQ(decoder.orig_width, W);
    EXPECT_EQ(decoder.orig_height, H);
    expect_blocks_match(picture, *image, 24);
}

TEST_P(CodecRoundTrip, DisplayBoxFitsThePictureForTheScreen)
{
    struct Case
    {
        double scale;
        int box_w, box_h, want_w, want_h;
    };
    // Same size, smaller (aspect kept), larger, a wide box, and a scaled stream enlarged.
    const Case cases[] = {{1.0, 320, 240, 320, 240}, {1.0, 160, 100, 133, 100},
        {1.0, 640, 480, 640, 480}, {1.0, 1000, 240, 320, 240}, {0.5, 320, 240, 320, 240}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.box_w);
        VideoEncoder encoder;
        encoder.set_settings(settings_for(GetParam(), c.scale, 92));
        ScreenFrameDecoder decoder;
        decoder.set_display_box(c.box_w, c.box_h);
        const Picture src;
        const auto image = decoder.decode_packet(*encoder.encode(src.frame()));
        ASSERT_TRUE(image.has_value());
        EXPECT_TRUE(image->bgrx);
        EXPECT_EQ(image->width, c.want_w);
        EXPECT_EQ(image->height, c.want_h);
        expect_blocks_match(src, *image, 40);
        // Behind the fitted picture, the one the host sent, at its own size.
        const std::shared_ptr<const SentPicture> sent = decoder.last_sent_picture();
        ASSERT_NE(sent, nullptr);
        const DecodedImage full = sent->to_rgb();
        EXPECT_FALSE(full.bgrx);
        EXPECT_EQ(full.width, int(W * c.scale));
        EXPECT_EQ(full.height, int(H * c.scale));
        expect_blocks_match(src, full, 24);
    }
}

TEST_P(CodecRoundTrip, SentPictureStaysAsDecodedWhileLaterFramesArrive)
{
    VideoEncoder encoder;
    encoder.set_settings(settings_for(GetParam()));
    ScreenFrameDecoder decoder;
    decoder.set_display_box(160, 120);
    EXPECT_EQ(decoder.last_sent_picture(), nullptr);
    const Picture first;
    ASSERT_TRUE(decoder.decode_packet(*encoder.encode(first.frame())).has_value());
    const std::shared_ptr<const SentPicture> kept = decoder.last_sent_picture();
    ASSERT_NE(kept, nullptr);
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(decoder.decode_packet(*encoder.encode(Picture(i * 40).frame())).has_value());
    EXPECT_NE(decoder.last_sent_picture(), kept);
    expect_blocks_match(first, kept->to_rgb(), 20);
}

TEST_P(CodecRoundTrip, PayloadCarriesTheDocumentedHeader)
{
    VideoEncoder encoder;
    encoder.set_settings(settings_for(GetParam()));
    const Picture first;
    const Picture second(5);
    const QByteArray a = *encoder.encode(first.frame(3));
    const QByteArray b = *encoder.encode(second.frame(3));
    const char codec = QByteArray(GetParam()) == "h264" ? 1 : 2;
    EXPECT_EQ(a.left(4), QByteArray("QVF1"));
    EXPECT_EQ(a.at(4), codec);
    EXPECT_EQ(a.at(5) & 1, 1) << "the first frame is a keyframe";
    EXPECT_EQ(std::uint8_t(a.at(6)) << 8 | std::uint8_t(a.at(7)), 3);
    EXPECT_EQ(be32(a, 8), std::uint32_t(W));
    EXPECT_EQ(be32(a, 12), std::uint32_t(H));
    EXPECT_EQ((std::uint64_t(be32(a, 16)) << 32) | be32(a, 20), 1'700'000'000'000'000u);
    EXPECT_EQ(be32(b, 24), be32(a, 24) + 1);
    if (codec == 1) {
        EXPECT_EQ(b.at(5) & 1, 0) << "a changed H.264 frame is not a keyframe";
    }
}

TEST_P(CodecRoundTrip, UnchangedFramesAreSkippedUntilAKeyframeIsAsked)
{
    VideoEncoder encoder;
    encoder.set_settings(settings_for(GetParam()));
    const Picture picture;
    ASSERT_TRUE(encoder.encode(picture.frame()).has_value());
    EXPECT_FALSE(encoder.encode(picture.frame()).has_value());
    encoder.request_keyframe();
    const auto forced = encoder.encode(picture.frame());
    ASSERT_TRUE(forced.has_value());
    EXPECT_EQ(forced->at(5) & 1, 1);
    EXPECT_FALSE(encoder.encode(picture.frame()).has_value());
    EXPECT_TRUE(encoder.encode(picture.frame(1)).has_value()) << "another monitor is a change";
}

INSTANTIATE_TEST_SUITE_P(Codecs, CodecRoundTrip, ::testing::Values("h264", "jpeg"));

TEST(VideoEncoder, NamesTheEncoderInUse)
{
    VideoEncoder encoder;
    EXPECT_EQ(encoder.encoder_name(), QStringLiteral("jpeg")) << "JPEG until H.264 is offered";
    encoder.set_settings(settings_for("h264"));
    EXPECT_EQ(encoder.encoder_name(), QStringLiteral("libx264"));
}

TEST(VideoEncoder, SwitchingCodecsKeepsTheStreamDecodable)
{
    VideoEncoder encoder;
    ScreenFrameDecoder decoder;
    const char *codecs[] = {"h264", "jpeg", "h264"};
    int shift = 0;
    for (const char *codec : codecs) {
        encoder.set_settings(settings_for(codec));
        const Picture picture(shift += 3);
        const auto image = decoder.decode_packet(*encoder.encode(picture.frame()));
        ASSERT_TRUE(image.has_value()) << codec;
        expect_blocks_match(picture, *image, 20);
    }
    EXPECT_FALSE(decoder.needs_keyframe);
}

// Damaged codec data never crashes and never shows a picture; it asks for a keyframe, and the
// stream recovers with the next one.
class DamagedData : public ::testing::TestWithParam<std::tuple<const char *, int>>
{
};

enum Damage { Truncated, Garbage, Empty, TooLarge };

TEST_P(DamagedData, AsksForAKeyframeAndRecovers)
{
    const auto [codec, damage] = GetParam();
    VideoEncoder encoder;
    encoder.set_settings(settings_for(codec));
    ScreenFrameDecoder decoder;
    ASSERT_TRUE(decoder.decode_packet(*encoder.encode(Picture(0).frame())));

    QByteArray bad = *encoder.encode(Picture(9).frame());
    switch (damage) {
    case Truncated:
        bad.truncate(28 + (bad.size() - 28) / 3);
        break;
    case Garbage:
        for (int i = 28; i < bad.size(); ++i) {
            bad[i] = char((i * 131) ^ 0x5a);
        }
        break;
    case Empty:
        bad.truncate(28);
        break;
    case TooLarge:
        // The header claims a screen smaller than the picture it carries.
        bad.replace(8, 8, header(0, 0, W / 2, H / 2).mid(8, 8));
        break;
    }
    EXPECT_FALSE(decoder.decode_packet(bad).has_value());
    EXPECT_TRUE(decoder.needs_keyframe);
    decoder.needs_keyframe = false;

    encoder.request_keyframe();
    const Picture after(18);
    const auto image = decoder.decode_packet(*encoder.encode(after.frame()));
    ASSERT_TRUE(image.has_value());
    expect_blocks_match(after, *image, 20);
}

INSTANTIATE_TEST_SUITE_P(Codecs, DamagedData,
    ::testing::Combine(
        ::testing::Values("h264", "jpeg"), ::testing::Values(Truncated, Garbage, Empty, TooLarge)));

TEST(ScreenFrameDecoder, H264BeforeTheFirstKeyframeShowsNothing)
{
    VideoEncoder encoder;
    encoder.set_settings(settings_for("h264"));
    (void)encoder.encode(Picture(0).frame());
    const QByteArray delta = *encoder.encode(Picture(4).frame());
    ASSERT_EQ(delta.at(5) & 1, 0);

    ScreenFrameDecoder decoder;
    EXPECT_FALSE(decoder.decode_packet(delta).has_value());
    EXPECT_TRUE(decoder.needs_keyframe);
    EXPECT_EQ(decoder.orig_width, W) << "the size is taken from every valid header";
}

TEST(ScreenFrameDecoder, MalformedHeadersThrow)
{
    const struct
    {
        const char *name;
        QByteArray payload;
    } cases[] = {
        {"empty", QByteArray()},
        {"short", header(2, 1, W, H).left(27)},
        {"bad magic", QByteArray("QVF2") + header(2, 1, W, H).mid(4)},
        {"codec 0", header(0, 1, W, H)},
        {"codec 3", header(3, 1, W, H)},
        {"zero width", header(2, 1, 0, H)},
        {"zero height", header(2, 1, W, 0)},
        {"absurd width", header(2, 1, 16385, H)},
        {"absurd height", header(1, 1, W, 0xffffffffu)},
    };
    for (const auto &c : cases) {
        ScreenFrameDecoder decoder;
        EXPECT_THROW(decoder.decode_packet(c.payload), std::runtime_error) << c.name;
        EXPECT_EQ(decoder.orig_width, 0) << c.name;
    }
    ScreenFrameDecoder decoder;
    EXPECT_NO_THROW(decoder.decode_packet(header(2, 1, 16384, 16384) + "junk")) << "largest size";
    EXPECT_EQ(decoder.orig_width, 16384);
}

TEST(ScreenFrameDecoder, H264IsAvailableInThisBuild)
{
    EXPECT_TRUE(h264_decoder_available());
}
