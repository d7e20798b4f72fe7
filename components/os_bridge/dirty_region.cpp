#include "components/os_bridge/dirty_region.h"

#include <algorithm>

namespace os_bridge {

namespace {

bool overlap_or_touch(const PixelRect &a, const PixelRect &b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

PixelRect around(const PixelRect &a, const PixelRect &b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
        std::max(a.bottom, b.bottom)};
}

} // namespace

bool PixelRect::operator==(const PixelRect &other) const
{
    return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
}

void DirtyRegion::reset(int width, int height)
{
    m_width = std::max(0, width);
    m_height = std::max(0, height);
    m_rects.clear();
}

void DirtyRegion::add(PixelRect rect)
{
    rect.left = std::max(rect.left, 0);
    rect.top = std::max(rect.top, 0);
    rect.right = std::min(rect.right, m_width);
    rect.bottom = std::min(rect.bottom, m_height);
    if (rect.empty()) {
        return;
    }
    // A merged rectangle may now reach others, so look again until none is left to take in.
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = m_rects.begin(); it != m_rects.end(); ++it) {
            if (overlap_or_touch(*it, rect)) {
                rect = around(*it, rect);
                m_rects.erase(it);
                merged = true;
                break;
            }
        }
    }
    m_rects.push_back(rect);
    if (int(m_rects.size()) > MAX_RECTS) {
        PixelRect all = m_rects.front();
        for (const PixelRect &r : m_rects) {
            all = around(all, r);
        }
        m_rects.assign(1, all);
    }
}

void DirtyRegion::add_all()
{
    m_rects.assign(1, PixelRect{0, 0, m_width, m_height});
    if (m_rects.front().empty()) {
        m_rects.clear();
    }
}

void DirtyRegion::clear()
{
    m_rects.clear();
}

bool DirtyRegion::empty() const
{
    return m_rects.empty();
}

const std::vector<PixelRect> &DirtyRegion::rects() const
{
    return m_rects;
}

} // namespace os_bridge
