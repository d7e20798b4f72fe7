#include "components/os_bridge/jpeg_codec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>

namespace os_bridge {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return; it jumps back to the
// setjmp of the one function that drives the codec. Everything that function changes lives in a
// job object owned by its caller, so nothing it touches is left indeterminate by the jump.
struct ErrorTrap
{
    jpeg_error_mgr mgr{};
    std::jmp_buf jump{};
};

void on_fatal_error(j_common_ptr cinfo)
{
    auto *trap = reinterpret_cast<ErrorTrap *>(cinfo->err);
    std::longjmp(trap->jump, 1);
}

// Warnings are how libjpeg reports truncated or damaged data that it papers over with grey.
// A frame like that is not shown, so the rest of it is not worth decoding: the first warning
// ends the work like an error. (Encoding our own pixels gives no warnings.)
void on_message(j_common_ptr cinfo, int level)
{
    if (level < 0) {
        on_fatal_error(cinfo);
    }
}

void install_trap(ErrorTrap &trap)
{
    jpeg_std_error(&trap.mgr);
    trap.mgr.error_exit = on_fatal_error;
    trap.mgr.emit_message = on_message;
}

// libjpeg's own working memory for one frame. A single-scan decode needs a few rows of blocks,
// a few MiB at the widest screen; only the multi-scan modes refused below would want more.
constexpr long DECODER_MEMORY_LIMIT = 64L * 1024 * 1024;

struct DecodeJob
{
    ErrorTrap trap;
    jpeg_decompress_struct cinfo{};
    DecodedImage image;
    JpegRefusal refusal = JpegRefusal::Damaged;
};

// What the header promises, checked before libjpeg sets up its decoder. Progressive and
// multi-scan pictures make it keep every coefficient of the picture and go over the picture
// once per scan, so a few KiB can cost gigabytes and seconds; hosts only send baseline.
JpegRefusal check_header(
    jpeg_decompress_struct &cinfo, std::size_t data_size, int max_width, int max_height)
{
    if (cinfo.progressive_mode || cinfo.arith_code || cinfo.data_precision != 8
        || jpeg_has_multiple_scans(&cinfo)) {
        return JpegRefusal::NotBaseline;
    }
    const std::int64_t width = cinfo.image_width;
    const std::int64_t height = cinfo.image_height;
    if (width == 0 || height == 0 || width > max_width || height > max_height
        || width * height > MAX_DECODED_PIXELS) {
        return JpegRefusal::TooLarge;
    }
    // A scan spends at least two bits on every block (its DC difference and the end of the
    // block), so shorter data cannot hold the picture the header names: it is refused before
    // the picture's memory is taken.
    std::int64_t blocks = 0;
    for (int i = 0; i < cinfo.num_components; ++i) {
        const jpeg_component_info &c = cinfo.comp_info[i];
        blocks += std::int64_t(c.width_in_blocks) * c.height_in_blocks;
    }
    if (std::int64_t(data_size) * 4 < blocks) {
        return JpegRefusal::Damaged;
    }
    return JpegRefusal::None;
}

void read_pixels(DecodeJob *job)
{
    const auto width = job->cinfo.output_width;
    const auto height = job->cinfo.output_height;
    job->image.width = int(width);
    job->image.height = int(height);
    const std::size_t row_bytes = std::size_t(width) * 3;
    job->image.rgb.resize(int(row_bytes * height));
    auto *pixels = reinterpret_cast<JSAMPLE *>(job->image.rgb.data());
    while (job->cinfo.output_scanline < height) {
        JSAMPROW row = pixels + std::size_t(job->cinfo.output_scanline) * row_bytes;
        jpeg_read_scanlines(&job->cinfo, &row, 1);
    }
}

bool run_decode(
    DecodeJob *job, const std::uint8_t *data, std::size_t size, int max_width, int max_height)
{
    install_trap(job->trap);
    job->cinfo.err = &job->trap.mgr;
    if (setjmp(job->trap.jump) != 0) {
        jpeg_destroy_decompress(&job->cinfo);
        return false;
    }
    jpeg_create_decompress(&job->cinfo);
    job->cinfo.mem->max_memory_to_use = DECODER_MEMORY_LIMIT;
    jpeg_mem_src(&job->cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&job->cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&job->cinfo);
        return false;
    }
    const JpegRefusal refusal = check_header(job->cinfo, size, max_width, max_height);
    if (refusal != JpegRefusal::None) {
        job->refusal = refusal;
        jpeg_destroy_decompress(&job->cinfo);
        return false;
    }
    job->cinfo.out_color_space = JCS_EXT_RGB;
    jpeg_start_decompress(&job->cinfo);
    if (job->cinfo.output_components != 3 || job->cinfo.output_width != job->cinfo.image_width
        || job->cinfo.output_height != job->cinfo.image_height) {
        jpeg_destroy_decompress(&job->cinfo);
        return false;
    }
    read_pixels(job);
    jpeg_finish_decompress(&job->cinfo);
    jpeg_destroy_decompress(&job->cinfo);
    job->refusal = JpegRefusal::None;
    return true;
}

struct EncodeJob
{
    ErrorTrap trap;
    jpeg_compress_struct cinfo{};
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    std::vector<JSAMPROW> rows;
};

bool run_encode(EncodeJob *job, int width, int height, int quality)
{
    install_trap(job->trap);
    job->cinfo.err = &job->trap.mgr;
    if (setjmp(job->trap.jump) != 0) {
        jpeg_destroy_compress(&job->cinfo);
        return false;
    }
    jpeg_create_compress(&job->cinfo);
    jpeg_mem_dest(&job->cinfo, &job->buffer, &job->size);
    job->cinfo.image_width = JDIMENSION(width);
    job->cinfo.image_height = JDIMENSION(height);
    job->cinfo.input_components = 4;
    job->cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&job->cinfo);
    jpeg_set_quality(&job->cinfo, quality, TRUE);
    jpeg_start_compress(&job->cinfo, TRUE);
    while (job->cinfo.next_scanline < job->cinfo.image_height) {
        const auto done = job->cinfo.next_scanline;
        jpeg_write_scanlines(&job->cinfo, job->rows.data() + done, job->cinfo.image_height - done);
    }
    jpeg_finish_compress(&job->cinfo);
    jpeg_destroy_compress(&job->cinfo);
    return true;
}

} // namespace

void encode_jpeg(
    const std::uint8_t *bgrx, int stride, int width, int height, int quality, QByteArray &out)
{
    EncodeJob job;
    job.rows.resize(std::size_t(height));
    for (int y = 0; y < height; ++y) {
        // libjpeg's row type is not const, but it only reads input rows.
        job.rows[std::size_t(y)] = const_cast<JSAMPROW>(bgrx + std::size_t(y) * stride);
    }
    const bool ok = run_encode(&job, width, height, quality);
    if (ok) {
        out.append(reinterpret_cast<const char *>(job.buffer), int(job.size));
    }
    std::free(job.buffer);
    if (!ok) {
        throw std::runtime_error("JPEG kodlanamadı.");
    }
}

JpegDecodeResult decode_jpeg(
    const std::uint8_t *data, std::size_t size, int max_width, int max_height)
{
    DecodeJob job;
    if (size == 0 || !run_decode(&job, data, size, max_width, max_height)) {
        return {std::nullopt, job.refusal};
    }
    return {std::move(job.image), JpegRefusal::None};
}

} // namespace os_bridge
