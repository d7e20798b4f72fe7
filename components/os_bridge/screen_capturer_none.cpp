// Screen capture on a platform without an implementation: the host reports why instead of
// sending a black screen.
#include "components/os_bridge.h"

namespace os_bridge {

struct ScreenCapturer::Impl
{
};

ScreenCapturer::ScreenCapturer() = default;
ScreenCapturer::~ScreenCapturer() = default;

bool ScreenCapturer::available() const
{
    return false;
}

QString ScreenCapturer::error() const
{
    return QStringLiteral("Bu platformda ekran yakalama desteklenmiyor.");
}

QVector<MonitorInfo> ScreenCapturer::monitors()
{
    return {};
}

bool ScreenCapturer::tracks_changes() const
{
    return false;
}

bool ScreenCapturer::wait_for_change(std::chrono::milliseconds)
{
    return false;
}

std::optional<CapturedFrame> ScreenCapturer::capture(int)
{
    return std::nullopt;
}

bool ScreenCapturer::uses_shared_memory() const
{
    return false;
}

} // namespace os_bridge
