// Hand-made H.264 access units for the decoder tests: parameter sets that claim any size and
// a picture that is cheap to write at any size, so a test can ask the decoder for a frame far
// larger than the encoder would ever make.
#pragma once

#include <QByteArray>

/// One Annex B access unit (SPS, PPS, IDR slice) of a flat grey width x height picture, both
/// multiples of 16: every macroblock is intra 16x16 DC with no residual, one byte each.
QByteArray grey_idr_access_unit(int width, int height);
