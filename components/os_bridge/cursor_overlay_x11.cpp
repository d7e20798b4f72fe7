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

bool cursor_overlay_available(X11Connection &x)
{
    int event_base = 0;
    int error_base = 0;
    return XFixesQueryExtension(x.display(), &event_base, &error_base) != 0;
}

void draw_cursor(X11Connection &x, const MonitorInfo &monitor, std::uint8_t *bgrx, int stride)
{
    XFixesCursorImage *cursor = XFixesGetCursorImage(x.display());
    if (cursor == nullptr) {
        return;
    }
    const int left = cursor->x - cursor->xhot - monitor.x;
    const int top = cursor->y - cursor->yhot - monitor.y;
    const int x0 = std::max(0, -left);
    const int y0 = std::max(0, -top);
    const int x1 = std::min<int>(cursor->width, monitor.width - left);
    const int y1 = std::min<int>(cursor->height, monitor.height - top);
    for (int cy = y0; cy < y1; ++cy) {
        const unsigned long *src = cursor->pixels + std::size_t(cy) * cursor->width;
        std::uint8_t *row = bgrx + std::size_t(top + cy) * stride;
        for (int cx = x0; cx < x1; ++cx) {
            blend_pixel(src[cx], row + std::size_t(left + cx) * 4);
        }
    }
    XFree(cursor);
}

} // namespace os_bridge
