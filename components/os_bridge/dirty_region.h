// DirtyRegion - the parts of a monitor that changed since its picture was last brought up to
// date, as a short list of rectangles that do not touch one another.
#pragma once

#include <vector>

namespace os_bridge {

/// A rectangle of pixels; right and bottom are exclusive, as in a Windows RECT.
struct PixelRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool operator==(const PixelRect &other) const;
};

class DirtyRegion
{
public:
    /// Rectangles beyond this many are folded into the one around them all: copying some
    /// unchanged pixels costs less than walking a long list.
    static constexpr int MAX_RECTS = 32;

    /// A region of a width x height picture, nothing dirty yet.
    void reset(int width, int height);
    /// Adds rect, clipped to the picture. Rectangles that overlap or touch become the one
    /// around them.
    void add(PixelRect rect);
    /// The whole picture is dirty.
    void add_all();
    void clear();
    bool empty() const;
    const std::vector<PixelRect> &rects() const;

private:
    std::vector<PixelRect> m_rects;
    int m_width = 0;
    int m_height = 0;
};

} // namespace os_bridge
