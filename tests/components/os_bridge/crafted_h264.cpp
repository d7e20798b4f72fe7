#include "tests/components/os_bridge/crafted_h264.h"

#include <cstdint>

namespace {

// Writes the bits of one NAL unit's payload (its RBSP), most significant bit first.
class RbspWriter
{
public:
    void bits(std::uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            bit((value >> i) & 1u);
    }
    // Exp-Golomb codes, as the parameter sets and slice headers use them.
    void ue(std::uint32_t value)
    {
        const std::uint32_t code = value + 1;
        int length = 0;
        while ((code >> length) > 1)
            ++length;
        bits(0, length);
        bits(code, length + 1);
    }
    void se(int value)
    {
        ue(value <= 0 ? std::uint32_t(-2 * value) : std::uint32_t(2 * value - 1));
    }
    QByteArray finish()
    {
        bit(1); // the stop bit, then zeros to the byte boundary
        while (m_used != 0)
            bit(0);
        return m_bytes;
    }

private:
    void bit(std::uint32_t b)
    {
        m_current = std::uint8_t((m_current << 1) | b);
        if (++m_used == 8) {
            m_bytes.append(char(m_current));
            m_current = 0;
            m_used = 0;
        }
    }
    QByteArray m_bytes;
    std::uint8_t m_current = 0;
    int m_used = 0;
};

// A start code, the NAL header byte, and the payload with emulation prevention bytes.
QByteArray nal(std::uint8_t header, const QByteArray &rbsp)
{
    QByteArray out("\x00\x00\x00\x01", 4);
    out.append(char(header));
    int zeros = 0;
    for (const char c : rbsp) {
        const auto b = std::uint8_t(c);
        if (zeros >= 2 && b <= 3) {
            out.append('\x03');
            zeros = 0;
        }
        out.append(c);
        zeros = b == 0 ? zeros + 1 : 0;
    }
    return out;
}

QByteArray sps(int width_mbs, int height_mbs)
{
    RbspWriter w;
    w.bits(66, 8); // Baseline profile
    w.bits(0xc0, 8); // constraint_set0 and 1
    w.bits(51, 8); // level 5.1
    w.ue(0); // seq_parameter_set_id
    w.ue(0); // log2_max_frame_num_minus4
    w.ue(2); // pic_order_cnt_type: output order is decoding order
    w.ue(1); // max_num_ref_frames
    w.bits(0, 1); // gaps_in_frame_num_value_allowed_flag
    w.ue(std::uint32_t(width_mbs - 1));
    w.ue(std::uint32_t(height_mbs - 1));
    w.bits(1, 1); // frame_mbs_only_flag
    w.bits(1, 1); // direct_8x8_inference_flag
    w.bits(0, 1); // frame_cropping_flag
    w.bits(0, 1); // vui_parameters_present_flag
    return nal(0x67, w.finish());
}

QByteArray pps()
{
    RbspWriter w;
    w.ue(0); // pic_parameter_set_id
    w.ue(0); // seq_parameter_set_id
    w.bits(0, 1); // CAVLC
    w.bits(0, 1); // bottom_field_pic_order_in_frame_present_flag
    w.ue(0); // num_slice_groups_minus1
    w.ue(0); // num_ref_idx_l0_default_active_minus1
    w.ue(0); // num_ref_idx_l1_default_active_minus1
    w.bits(0, 1); // weighted_pred_flag
    w.bits(0, 2); // weighted_bipred_idc
    w.se(0); // pic_init_qp_minus26
    w.se(0); // pic_init_qs_minus26
    w.se(0); // chroma_qp_index_offset
    w.bits(0, 1); // deblocking_filter_control_present_flag
    w.bits(0, 1); // constrained_intra_pred_flag
    w.bits(0, 1); // redundant_pic_cnt_present_flag
    return nal(0x68, w.finish());
}

QByteArray idr_slice(int macroblocks)
{
    RbspWriter w;
    w.ue(0); // first_mb_in_slice
    w.ue(7); // slice_type: I, and so are all others of the picture
    w.ue(0); // pic_parameter_set_id
    w.bits(0, 4); // frame_num
    w.ue(0); // idr_pic_id
    w.bits(0, 1); // no_output_of_prior_pics_flag
    w.bits(0, 1); // long_term_reference_flag
    w.se(0); // slice_qp_delta
    for (int i = 0; i < macroblocks; ++i) {
        w.ue(3); // mb_type I_16x16_2_0_0: DC prediction, no coded blocks
        w.ue(0); // intra_chroma_pred_mode: DC
        w.se(0); // mb_qp_delta
        w.bits(1, 1); // coeff_token of the luma DC block: no coefficients
    }
    return nal(0x65, w.finish());
}

} // namespace

QByteArray grey_idr_access_unit(int width, int height)
{
    const int width_mbs = width / 16;
    const int height_mbs = height / 16;
    return sps(width_mbs, height_mbs) + pps() + idr_slice(width_mbs * height_mbs);
}
