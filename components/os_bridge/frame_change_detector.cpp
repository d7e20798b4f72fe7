#include "components/os_bridge/frame_change_detector.h"

#include <cstring>

namespace os_bridge {

bool FrameChangeDetector::changed(const CapturedFrame &frame)
{
    const std::size_t row_bytes = std::size_t(frame.width) * 4;
    int first_changed = 0;
    if (frame.width == m_width && frame.height == m_height && frame.monitor_index == m_monitor) {
        // memcmp stops at the first difference, so a busy screen costs little here; a still one
        // costs one pass over the picture and saves a whole encode.
        while (first_changed < frame.height
            && std::memcmp(m_last.data() + first_changed * row_bytes,
                   frame.bgrx + std::size_t(first_changed) * frame.stride, row_bytes)
                == 0) {
            ++first_changed;
        }
        if (first_changed == frame.height) {
            return false;
        }
    } else {
        m_width = frame.width;
        m_height = frame.height;
        m_monitor = frame.monitor_index;
        m_last.resize(row_bytes * frame.height);
    }
    for (int y = first_changed; y < frame.height; ++y) {
        std::memcpy(
            m_last.data() + y * row_bytes, frame.bgrx + std::size_t(y) * frame.stride, row_bytes);
    }
    return true;
}

void FrameChangeDetector::reset()
{
    m_width = 0;
    m_height = 0;
    m_monitor = -1;
    // The copy is a whole screen; a capturer that names its damage needs none.
    std::vector<std::uint8_t>().swap(m_last);
}

} // namespace os_bridge
