// Shared by the screen-frame fuzzers: payloads built from fuzz bytes, real frames to mutate,
// and the checks every picture the decoder gives must pass.
#pragma once

#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QVector>

#include "components/os_bridge.h"
#include "components/os_bridge/frame_header.h"

namespace frame_fuzz {

/// A frame header naming a screen of the sizes in the first four bytes (1 to 16384 each).
QByteArray header_from(const std::uint8_t *four_bytes, os_bridge::FrameCodec codec, bool keyframe);

/// The payloads a real host sends for a small moving picture: frames frames of codec "h264"
/// or "jpeg", the first a keyframe.
QVector<QByteArray> encoded_frames(const char *codec, int frames);

/// Copies of frames with the fuzz bytes applied as edits: every three bytes are an offset
/// into all frames end to end (two bytes) and the byte to put there.
QVector<QByteArray> edited(QVector<QByteArray> frames, const std::uint8_t *edits, std::size_t size);

/// Feeds raw fuzz bytes (never fewer than four) to the decoder.
using RawFeed = void (*)(os_bridge::ScreenFrameDecoder &, const std::uint8_t *, std::size_t);

/// One fuzz input on a fresh decoder: after an odd first byte the rest are edits to the seed
/// frames, which are decoded in order; after an even one the rest go to raw.
void run_input(
    const QVector<QByteArray> &seed, const std::uint8_t *bytes, std::size_t size, RawFeed raw);

/// Decodes one payload. A header the decoder refuses is a normal outcome; a picture must fit
/// the screen its header names, the pixel budget and its own buffer, or the fuzzer traps.
void decode_and_check(os_bridge::ScreenFrameDecoder &decoder, const QByteArray &payload);

} // namespace frame_fuzz
