#include "components/os_bridge/dxgi_duplicator_win.h"

#include <cstring>

namespace os_bridge {

using Microsoft::WRL::ComPtr;

namespace {

// A duplication just opened hands over the whole desktop as its first image; this long at most.
constexpr std::chrono::milliseconds FIRST_IMAGE_WAIT{100};

// The adapter and output that show the display device named device.
bool find_output(const std::wstring &device, ComPtr<IDXGIAdapter1> &adapter,
    ComPtr<IDXGIOutput1> &output, long &error)
{
    ComPtr<IDXGIFactory1> factory;
    HRESULT hr = CreateDXGIFactory1(__uuidof(IDXGIFactory1), &factory);
    if (FAILED(hr)) {
        error = hr;
        return false;
    }
    for (UINT a = 0; factory->EnumAdapters1(a, &adapter) != DXGI_ERROR_NOT_FOUND; ++a) {
        ComPtr<IDXGIOutput> candidate;
        for (UINT o = 0; adapter->EnumOutputs(o, &candidate) != DXGI_ERROR_NOT_FOUND; ++o) {
            DXGI_OUTPUT_DESC desc{};
            if (SUCCEEDED(candidate->GetDesc(&desc)) && device == desc.DeviceName) {
                hr = candidate.As(&output);
                error = hr;
                return SUCCEEDED(hr);
            }
        }
    }
    error = DXGI_ERROR_NOT_FOUND;
    return false;
}

bool upright(DXGI_MODE_ROTATION rotation)
{
    return rotation == DXGI_MODE_ROTATION_IDENTITY || rotation == DXGI_MODE_ROTATION_UNSPECIFIED;
}

} // namespace

DxgiDuplicator::~DxgiDuplicator()
{
    close();
}

bool DxgiDuplicator::is_open() const
{
    return m_duplication != nullptr;
}

void DxgiDuplicator::close()
{
    m_duplication.Reset();
    m_staging.Reset();
    m_context.Reset();
    m_device.Reset();
    m_have_image = false;
}

DxgiDuplicator::Opened DxgiDuplicator::open(const WinMonitor &monitor)
{
    close();
    ComPtr<IDXGIAdapter1> adapter;
    ComPtr<IDXGIOutput1> output;
    if (!find_output(monitor.device, adapter, output, m_last_error)) {
        return Opened::Refused;
    }
    HRESULT hr = D3D11CreateDevice(adapter.Get(), D3D_DRIVER_TYPE_UNKNOWN, nullptr, 0, nullptr, 0,
        D3D11_SDK_VERSION, &m_device, nullptr, &m_context);
    if (SUCCEEDED(hr)) {
        hr = output->DuplicateOutput(m_device.Get(), &m_duplication);
    }
    if (FAILED(hr)) {
        m_last_error = hr;
        close();
        return hr == E_NOTIMPL ? Opened::Unsupported : Opened::Refused;
    }
    DXGI_OUTDUPL_DESC desc{};
    m_duplication->GetDesc(&desc);
    // A rotated monitor's images come unrotated, and a size other than the monitor's means a
    // mode change is under way: GDI copies such screens as shown.
    if (!upright(desc.Rotation) || int(desc.ModeDesc.Width) != monitor.info.width
        || int(desc.ModeDesc.Height) != monitor.info.height
        || !m_picture.resize(monitor.info.width, monitor.info.height)) {
        m_last_error = E_FAIL;
        close();
        return Opened::Refused;
    }
    m_dirty.reset(monitor.info.width, monitor.info.height);
    m_dirty.add_all();
    return Opened::Yes;
}

DxgiDuplicator::Frame DxgiDuplicator::wait(std::chrono::milliseconds timeout)
{
    if (!is_open()) {
        return Frame::Lost;
    }
    DXGI_OUTDUPL_FRAME_INFO info{};
    ComPtr<IDXGIResource> resource;
    const HRESULT hr = m_duplication->AcquireNextFrame(UINT(timeout.count()), &info, &resource);
    if (hr == DXGI_ERROR_WAIT_TIMEOUT) {
        return Frame::Unchanged;
    }
    if (FAILED(hr)) {
        // DXGI_ERROR_ACCESS_LOST above all: the duplication must be made anew.
        m_last_error = hr;
        close();
        return Frame::Lost;
    }
    const Frame frame = _take_frame(resource.Get(), info);
    if (m_duplication) {
        m_duplication->ReleaseFrame();
    }
    return frame;
}

DxgiDuplicator::Frame DxgiDuplicator::_take_frame(
    IDXGIResource *resource, const DXGI_OUTDUPL_FRAME_INFO &info)
{
    // Only the pointer moved: the desktop image is the one before (but a new duplication
    // takes whatever image it gets first).
    if (info.LastPresentTime.QuadPart == 0 && m_have_image) {
        return Frame::Unchanged;
    }
    ComPtr<ID3D11Texture2D> texture;
    D3D11_TEXTURE2D_DESC desc{};
    if (FAILED(resource->QueryInterface(__uuidof(ID3D11Texture2D), &texture))) {
        close();
        return Frame::Lost;
    }
    texture->GetDesc(&desc);
    if (desc.Format != DXGI_FORMAT_B8G8R8A8_UNORM || int(desc.Width) != m_picture.width()
        || int(desc.Height) != m_picture.height()) {
        m_last_error = E_FAIL;
        close();
        return Frame::Lost;
    }
    if (!m_staging) {
        desc.Usage = D3D11_USAGE_STAGING;
        desc.BindFlags = 0;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        desc.MiscFlags = 0;
        desc.MipLevels = 1;
        desc.ArraySize = 1;
        const HRESULT hr = m_device->CreateTexture2D(&desc, nullptr, &m_staging);
        if (FAILED(hr)) {
            m_last_error = hr;
            close();
            return Frame::Lost;
        }
    }
    m_context->CopyResource(m_staging.Get(), texture.Get());
    _note_changes(info);
    m_have_image = true;
    return Frame::Changed;
}

void DxgiDuplicator::_note_changes(const DXGI_OUTDUPL_FRAME_INFO &info)
{
    if (info.TotalMetadataBufferSize == 0) {
        m_dirty.add_all();
        return;
    }
    m_metadata.resize(info.TotalMetadataBufferSize);
    const UINT size = UINT(m_metadata.size());
    UINT used = 0;
    // Moved areas are dirty where they land; the staging copy already holds them moved.
    if (FAILED(m_duplication->GetFrameMoveRects(
            size, reinterpret_cast<DXGI_OUTDUPL_MOVE_RECT *>(m_metadata.data()), &used))) {
        m_dirty.add_all();
        return;
    }
    const auto *moves = reinterpret_cast<const DXGI_OUTDUPL_MOVE_RECT *>(m_metadata.data());
    for (UINT i = 0; i < used / sizeof(DXGI_OUTDUPL_MOVE_RECT); ++i) {
        const RECT &r = moves[i].DestinationRect;
        m_dirty.add({r.left, r.top, r.right, r.bottom});
    }
    if (FAILED(m_duplication->GetFrameDirtyRects(
            size, reinterpret_cast<RECT *>(m_metadata.data()), &used))) {
        m_dirty.add_all();
        return;
    }
    const auto *dirty = reinterpret_cast<const RECT *>(m_metadata.data());
    for (UINT i = 0; i < used / sizeof(RECT); ++i) {
        m_dirty.add({dirty[i].left, dirty[i].top, dirty[i].right, dirty[i].bottom});
    }
}

bool DxgiDuplicator::_copy_changes()
{
    if (m_dirty.empty()) {
        return true;
    }
    D3D11_MAPPED_SUBRESOURCE mapped{};
    const HRESULT hr = m_context->Map(m_staging.Get(), 0, D3D11_MAP_READ, 0, &mapped);
    if (FAILED(hr)) {
        m_last_error = hr;
        return false;
    }
    const auto *source = static_cast<const std::uint8_t *>(mapped.pData);
    std::uint8_t *target = m_picture.bits();
    for (const PixelRect &r : m_dirty.rects()) {
        for (int y = r.top; y < r.bottom; ++y) {
            std::memcpy(target + std::size_t(y) * m_picture.stride() + std::size_t(r.left) * 4,
                source + std::size_t(y) * mapped.RowPitch + std::size_t(r.left) * 4,
                std::size_t(r.width()) * 4);
        }
    }
    m_context->Unmap(m_staging.Get(), 0);
    m_dirty.clear();
    return true;
}

DibSurface *DxgiDuplicator::picture()
{
    // Images that came since the last wait, then the first one of a new duplication.
    if (wait(std::chrono::milliseconds(0)) == Frame::Lost
        || (!m_have_image && wait(FIRST_IMAGE_WAIT) == Frame::Lost) || !m_have_image) {
        return nullptr;
    }
    if (!_copy_changes()) {
        close();
        return nullptr;
    }
    return &m_picture;
}

void DxgiDuplicator::invalidate(const PixelRect &rect)
{
    m_dirty.add(rect);
}

} // namespace os_bridge
