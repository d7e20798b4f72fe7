// DxgiDuplicator - one monitor through DXGI desktop duplication: the system hands over each new
// desktop image with the rectangles that changed in it, and only those are copied into the
// picture kept here.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include <QString>

#include <d3d11.h>
#include <dxgi1_2.h>
#include <wrl/client.h>

#include "components/os_bridge/dib_surface_win.h"
#include "components/os_bridge/dirty_region.h"
#include "components/os_bridge/monitor_list_win.h"

namespace os_bridge {

class DxgiDuplicator
{
public:
    enum class Opened { Yes, Refused, Unsupported };
    enum class Frame { Changed, Unchanged, Lost };

    DxgiDuplicator() = default;
    ~DxgiDuplicator();
    DxgiDuplicator(const DxgiDuplicator &) = delete;
    DxgiDuplicator &operator=(const DxgiDuplicator &) = delete;

    /// Starts duplicating monitor. Unsupported when the system does not implement duplication
    /// (E_NOTIMPL), Refused for every other failure (no output for the monitor, access denied,
    /// too many duplications, a rotated monitor, a size that differs from the monitor's).
    Opened open(const WinMonitor &monitor);
    void close();
    bool is_open() const;
    /// The result code of the last failing call, for telling what went wrong.
    long last_error() const { return m_last_error; }

    /// Waits at most timeout for a new desktop image and takes it in (nothing is copied to the
    /// picture yet). Lost ends the duplication (session switch, secure desktop, mode change).
    Frame wait(std::chrono::milliseconds timeout);
    /// The picture brought up to date with the newest image; null when none has come yet or
    /// duplication was lost meanwhile.
    DibSurface *picture();
    /// Pixels of the picture that were drawn over (the cursor) and must come from the desktop
    /// image again.
    void invalidate(const PixelRect &rect);

private:
    Frame _take_frame(IDXGIResource *resource, const DXGI_OUTDUPL_FRAME_INFO &info);
    void _note_changes(const DXGI_OUTDUPL_FRAME_INFO &info);
    bool _copy_changes();

    Microsoft::WRL::ComPtr<ID3D11Device> m_device;
    Microsoft::WRL::ComPtr<ID3D11DeviceContext> m_context;
    Microsoft::WRL::ComPtr<IDXGIOutputDuplication> m_duplication;
    // The newest desktop image, readable by the CPU.
    Microsoft::WRL::ComPtr<ID3D11Texture2D> m_staging;
    bool m_have_image = false;
    DibSurface m_picture;
    DirtyRegion m_dirty;
    std::vector<std::uint8_t> m_metadata;
    long m_last_error = 0;
};

} // namespace os_bridge
