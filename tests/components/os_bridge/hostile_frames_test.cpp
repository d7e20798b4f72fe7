// Screen frames a hostile host could send the operator: JPEGs that are not baseline or claim
// a huge picture, and H.264 streams whose parameter sets claim one. Each must be refused from
// its header, quickly and without taking the picture's memory, and the stream must recover.
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "components/os_bridge.h"
#include "components/os_bridge/frame_converter.h"
#include "components/os_bridge/jpeg_codec.h"
#include "tests/components/os_bridge/crafted_h264.h"

using namespace os_bridge;

namespace {

// Far above what refusing a header costs, far below what decoding these frames used to.
constexpr std::chrono::seconds SANITY_BOUND{2};

QByteArray frame_header(char codec, std::uint32_t w, std::uint32_t h)
{
    QByteArray b("QVF1");
    b.append(codec).append(char(1)).append(char(0)).append(char(0));
    for (std::uint32_t v : {w, h}) {
        for (int shift = 24; shift >= 0; shift -= 8)
            b.append(char((v >> shift) & 0xff));
    }
    b.append(QByteArray(12, '\0'));
    return b;
}

QByteArray baseline_jpeg(int width, int height)
{
    std::vector<std::uint8_t> bgrx(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < bgrx.size(); ++i)
        bgrx[i] = std::uint8_t(i * 7);
    QByteArray out;
    encode_jpeg(bgrx.data(), width * 4, width, height, 80, out);
    return out;
}

int be16(const QByteArray &b, int at)
{
    return std::uint8_t(b.at(at)) << 8 | std::uint8_t(b.at(at + 1));
}

void put_be16(QByteArray &b, int at, int value)
{
    b[at] = char(value >> 8);
    b[at + 1] = char(value & 0xff);
}

// Offset of the first segment with this marker, walking the segments up to the scan data.
int find_segment(const QByteArray &jpeg, std::uint8_t marker)
{
    int at = 2;
    while (at + 4 <= jpeg.size() && std::uint8_t(jpeg.at(at)) == 0xff) {
        if (std::uint8_t(jpeg.at(at + 1)) == marker)
            return at;
        if (std::uint8_t(jpeg.at(at + 1)) == 0xda)
            break;
        at += 2 + be16(jpeg, at + 2);
    }
    ADD_FAILURE() << "no marker " << int(marker);
    return 0;
}

void set_frame_type(QByteArray &jpeg, std::uint8_t sof)
{
    jpeg[find_segment(jpeg, 0xc0) + 1] = char(sof);
}

void set_size(QByteArray &jpeg, int width, int height)
{
    const int sof = find_segment(jpeg, 0xc0);
    put_be16(jpeg, sof + 5, height);
    put_be16(jpeg, sof + 7, width);
}

// The first scan names only the first component: the others would follow in scans of their own.
void split_scans(QByteArray &jpeg)
{
    const int sos = find_segment(jpeg, 0xda);
    const int components = std::uint8_t(jpeg.at(sos + 4));
    ASSERT_EQ(components, 3);
    jpeg.remove(sos + 7, 2 * (components - 1));
    jpeg[sos + 4] = char(1);
    put_be16(jpeg, sos + 2, 6 + 2);
}

struct JpegCase
{
    const char *name;
    std::function<void(QByteArray &)> damage;
    std::uint32_t screen_w;
    std::uint32_t screen_h;
    JpegRefusal refusal;
};

} // namespace

TEST(HostileFrames, JpegThatIsNotBaselineOrTooLargeIsRefusedFromItsHeader)
{
    const auto keep = [](QByteArray &) {};
    const std::vector<JpegCase> cases = {
        {"baseline as hosts send it", keep, 64, 48, JpegRefusal::None},
        {"progressive",
            [](QByteArray &j) {
                set_frame_type(j, 0xc2);
            },
            64, 48, JpegRefusal::NotBaseline},
        {"progressive claiming a huge picture",
            [](QByteArray &j) {
                set_size(j, 16384, 16384);
                set_frame_type(j, 0xc2);
            },
            16384, 16384, JpegRefusal::NotBaseline},
        {"arithmetic coding",
            [](QByteArray &j) {
                set_frame_type(j, 0xc9);
            },
            64, 48, JpegRefusal::NotBaseline},
        {"components in separate scans", split_scans, 64, 48, JpegRefusal::NotBaseline},
        {"larger than its screen", keep, 32, 24, JpegRefusal::TooLarge},
        {"baseline claiming more than its data can hold",
            [](QByteArray &j) {
                set_size(j, 8192, 4320);
            },
            8192, 4320, JpegRefusal::Damaged},
        {"baseline above the pixel budget",
            [](QByteArray &j) {
                set_size(j, 8192, 8192);
            },
            16384, 16384, JpegRefusal::TooLarge},
    };
    const QByteArray legit = baseline_jpeg(64, 48);
    const auto start = std::chrono::steady_clock::now();
    for (const JpegCase &c : cases) {
        QByteArray jpeg = legit;
        c.damage(jpeg);
        const auto *data = reinterpret_cast<const std::uint8_t *>(jpeg.constData());
        const JpegDecodeResult result =
            decode_jpeg(data, std::size_t(jpeg.size()), int(c.screen_w), int(c.screen_h));
        EXPECT_EQ(result.refusal, c.refusal) << c.name;
        EXPECT_EQ(result.image.has_value(), c.refusal == JpegRefusal::None) << c.name;

        // As the session sees it: no picture, and a keyframe is asked for.
        ScreenFrameDecoder decoder;
        const bool shown =
            decoder.decode_packet(frame_header(2, c.screen_w, c.screen_h) + jpeg).has_value();
        EXPECT_EQ(shown, c.refusal == JpegRefusal::None) << c.name;
        EXPECT_EQ(decoder.needs_keyframe, c.refusal != JpegRefusal::None) << c.name;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, SANITY_BOUND);
}

TEST(HostileFrames, H264ClaimingAHugePictureIsRefusedAndTheStreamRecovers)
{
    const QByteArray legit = frame_header(1, 320, 240) + grey_idr_access_unit(320, 240);
    ScreenFrameDecoder decoder;
    const auto picture = decoder.decode_packet(legit);
    ASSERT_TRUE(picture.has_value()) << "the crafted stream itself decodes";
    EXPECT_EQ(picture->width, 320);
    EXPECT_EQ(picture->height, 240);
    EXPECT_NEAR(std::uint8_t(picture->rgb.at(picture->rgb.size() / 2)), 130, 4);

    const struct
    {
        const char *name;
        int width;
        int height;
    } cases[] = {
        // Within the screen the header names, so only the pixel budget stops it.
        {"just above the pixel budget", 8192, 4608},
        {"far above it", 16384, 8192},
    };
    for (const auto &c : cases) {
        const QByteArray hostile = frame_header(1, std::uint32_t(c.width), std::uint32_t(c.height))
            + grey_idr_access_unit(c.width, c.height);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(decoder.decode_packet(hostile).has_value()) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, SANITY_BOUND) << c.name;
        EXPECT_TRUE(decoder.needs_keyframe) << c.name;
        decoder.needs_keyframe = false;
        EXPECT_TRUE(decoder.decode_packet(legit).has_value()) << c.name << ", then a keyframe";
    }
}

TEST(HostileFrames, HostScalesScreensAboveTheBudgetDown)
{
    const struct
    {
        int width;
        int height;
        double scale;
        int want_w;
        int want_h;
    } cases[] = {
        {1920, 1080, 0.85, 1632, 918},
        {8192, 4320, 1.0, 8192, 4320},
        {10240, 4320, 1.0, 9158, 3862},
        {16384, 16384, 0.5, 5948, 5948},
    };
    for (const auto &c : cases) {
        int w = 0;
        int h = 0;
        scaled_size(c.width, c.height, c.scale, w, h);
        EXPECT_EQ(w, c.want_w) << c.width << "x" << c.height;
        EXPECT_EQ(h, c.want_h) << c.width << "x" << c.height;
        EXPECT_LE(std::int64_t(w) * h, MAX_DECODED_PIXELS);
    }
}
