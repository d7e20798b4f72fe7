// FrameChangeDetector - tells whether a capture differs from the one before it.
#pragma once

#include <cstdint>
#include <vector>

#include "components/os_bridge.h"

namespace os_bridge {

class FrameChangeDetector
{
public:
    /// True when frame differs from the last frame given (or there was none, or it had another
    /// size or monitor). Remembers frame.
    bool changed(const CapturedFrame &frame);
    void reset();

private:
    std::vector<std::uint8_t> m_last;
    int m_width = 0;
    int m_height = 0;
    int m_monitor = -1;
};

} // namespace os_bridge
