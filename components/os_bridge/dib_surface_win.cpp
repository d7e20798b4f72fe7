#include "components/os_bridge/dib_surface_win.h"

#include <cstring>

namespace os_bridge {

DibSurface::~DibSurface()
{
    _release();
}

void DibSurface::_release()
{
    if (m_dc != nullptr) {
        SelectObject(m_dc, m_previous);
        DeleteDC(m_dc);
    }
    if (m_bitmap != nullptr) {
        DeleteObject(m_bitmap);
    }
    m_dc = nullptr;
    m_bitmap = nullptr;
    m_previous = nullptr;
    m_bits = nullptr;
    m_width = 0;
    m_height = 0;
}

bool DibSurface::resize(int width, int height)
{
    if (valid() && width == m_width && height == m_height) {
        return true;
    }
    _release();
    if (width <= 0 || height <= 0) {
        return false;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down: row 0 is the top of the screen
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    m_dc = CreateCompatibleDC(nullptr);
    void *bits = nullptr;
    m_bitmap = m_dc ? CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (m_bitmap == nullptr || bits == nullptr) {
        _release();
        return false;
    }
    m_previous = SelectObject(m_dc, m_bitmap);
    m_bits = static_cast<std::uint8_t *>(bits);
    m_width = width;
    m_height = height;
    return true;
}

void DibSurface::copy_from(const DibSurface &other)
{
    if (other.m_width == m_width && other.m_height == m_height && valid()) {
        std::memcpy(m_bits, other.m_bits, std::size_t(stride()) * std::size_t(m_height));
    }
}

} // namespace os_bridge
