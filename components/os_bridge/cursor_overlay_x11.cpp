#include "components/os_bridge/cursor_overlay_x11.h"

#include <algorithm>

#include <X11/extensions/Xfixes.h>

namespace os_bridge {

namespace {

// The cursor pixels are premultiplied ARGB, one in each (64-bit) unsigned long.
void blend_pixel(unsigned long argb, std::uint8_t *dst)
{
    const unsigned alpha = (argb >> 24) & 0xff;
    if (alpha == 0) {
        return;
    }
    const unsigned keep = 255 - alpha;
    const unsigned src[3] = {
        unsigned(argb & 0xff), unsigned((argb >> 8) & 0xff), unsigned((argb >> 16) & 0xff)};
    for (int c = 0; c < 3; ++c) {
        dst[c] = std::uint8_t(std::min(255u, src[c] + (dst[c] * keep + 127) / 255));
    }
}

} // namespace

CursorOverlay::CursorOverlay(X11Connection &x)
    : m_x(x)
{
    int event_base = 0;
    int error_base = 0;
    m_available =
        x.display() != nullptr && XFixesQueryExtension(x.display(), &event_base, &error_base) != 0;
}

QRect CursorOverlay::read(const MonitorInfo &monitor)
{
    m_read = QRect();
    m_pixels.clear();
    m_serial = 0;
    XFixesCursorImage *image = m_available ? XFixesGetCursorImage(m_x.display()) : nullptr;
    if (image == nullptr) {
        return m_read;
    }
    m_origin = QPoint(image->x - image->xhot - monitor.x, image->y - image->yhot - monitor.y);
    m_width = image->width;
    m_serial = image->cursor_serial;
    m_pixels.assign(image->pixels, image->pixels + std::size_t(image->width) * image->height);
    m_read = QRect(m_origin, QSize(image->width, image->height))
                 .intersected(QRect(0, 0, monitor.width, monitor.height));
    XFree(image);
    return m_read;
}

bool CursorOverlay::moved() const
{
    return m_read != m_drawn || m_serial != m_drawn_serial;
}

void CursorOverlay::draw(std::uint8_t *bgrx, int stride)
{
    m_drawn = m_read;
    m_drawn_serial = m_serial;
    for (int y = m_read.top(); y <= m_read.bottom(); ++y) {
        const unsigned long *src = m_pixels.data() + std::size_t(y - m_origin.y()) * m_width
            + (m_read.left() - m_origin.x());
        std::uint8_t *row = bgrx + std::size_t(y) * stride + std::size_t(m_read.left()) * 4;
        for (int x = 0; x < m_read.width(); ++x) {
            blend_pixel(src[x], row + std::size_t(x) * 4);
        }
    }
}

} // namespace os_bridge
