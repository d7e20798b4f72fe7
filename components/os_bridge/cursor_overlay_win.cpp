#include "components/os_bridge/cursor_overlay_win.h"

namespace os_bridge {

CursorOverlay::Sample CursorOverlay::_read()
{
    CURSORINFO info{};
    info.cbSize = sizeof info;
    Sample sample;
    if (GetCursorInfo(&info)) {
        sample.visible = (info.flags & CURSOR_SHOWING) != 0 && info.hCursor != nullptr;
        sample.position = info.ptScreenPos;
        sample.shape = info.hCursor;
    }
    return sample;
}

bool CursorOverlay::changed()
{
    const Sample now = _read();
    const bool moved = now.visible != m_last.visible || now.shape != m_last.shape
        || now.position.x != m_last.position.x || now.position.y != m_last.position.y;
    m_last = now;
    return moved;
}

void CursorOverlay::_learn_shape(HCURSOR shape)
{
    if (shape == m_shape) {
        return;
    }
    m_shape = shape;
    m_hotspot = {};
    m_size = {GetSystemMetrics(SM_CXCURSOR), GetSystemMetrics(SM_CYCURSOR)};
    ICONINFO icon{};
    if (!GetIconInfo(shape, &icon)) {
        return;
    }
    m_hotspot = {LONG(icon.xHotspot), LONG(icon.yHotspot)};
    BITMAP bitmap{};
    // A monochrome cursor keeps its AND and XOR masks one above the other in one bitmap.
    if (icon.hbmColor != nullptr && GetObjectW(icon.hbmColor, sizeof bitmap, &bitmap)) {
        m_size = {bitmap.bmWidth, bitmap.bmHeight};
    } else if (icon.hbmMask != nullptr && GetObjectW(icon.hbmMask, sizeof bitmap, &bitmap)) {
        m_size = {bitmap.bmWidth, bitmap.bmHeight / 2};
    }
    if (icon.hbmColor != nullptr) {
        DeleteObject(icon.hbmColor);
    }
    if (icon.hbmMask != nullptr) {
        DeleteObject(icon.hbmMask);
    }
}

PixelRect CursorOverlay::draw(const MonitorInfo &monitor, DibSurface &surface)
{
    const Sample cursor = _read();
    if (!cursor.visible || !surface.valid()) {
        return {};
    }
    _learn_shape(cursor.shape);
    const int left = cursor.position.x - m_hotspot.x - monitor.x;
    const int top = cursor.position.y - m_hotspot.y - monitor.y;
    const PixelRect covered{left, top, left + m_size.cx, top + m_size.cy};
    if (covered.right <= 0 || covered.bottom <= 0 || covered.left >= surface.width()
        || covered.top >= surface.height()) {
        return {};
    }
    DrawIconEx(surface.dc(), left, top, cursor.shape, 0, 0, 0, nullptr, DI_NORMAL);
    // The pixels are read next, by the CPU: GDI may still hold the drawing in its batch.
    GdiFlush();
    return covered;
}

} // namespace os_bridge
