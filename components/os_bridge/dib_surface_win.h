// DibSurface - a top-down 32-bit DIB section selected into a memory DC: a picture that GDI
// draws into and the encoder reads as BGRX.
#pragma once

#include <cstdint>

#include <windows.h>

namespace os_bridge {

class DibSurface
{
public:
    DibSurface() = default;
    ~DibSurface();
    DibSurface(const DibSurface &) = delete;
    DibSurface &operator=(const DibSurface &) = delete;

    /// Makes the surface width x height, keeping it when it already has that size; false (and
    /// no surface) when GDI refuses. A new surface's pixels are undefined.
    bool resize(int width, int height);
    /// Whether a surface is there.
    bool valid() const { return m_bits != nullptr; }
    HDC dc() const { return m_dc; }
    std::uint8_t *bits() const { return m_bits; }
    int stride() const { return m_width * 4; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    /// Copies other's pixels, which must have the same size.
    void copy_from(const DibSurface &other);

private:
    void _release();

    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
    std::uint8_t *m_bits = nullptr;
    int m_width = 0;
    int m_height = 0;
};

} // namespace os_bridge
