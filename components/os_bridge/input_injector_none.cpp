// Input injection on a platform without an implementation: events are dropped and the host
// can say why.
#include "components/os_bridge.h"

namespace os_bridge {

struct InputInjector::Impl
{
};

InputInjector::InputInjector() = default;
InputInjector::~InputInjector() = default;

bool InputInjector::available() const
{
    return false;
}

QString InputInjector::error() const
{
    return QStringLiteral("Bu platformda uzaktan klavye ve fare denetimi desteklenmiyor.");
}

void InputInjector::set_monitor(const MonitorInfo &) { }
void InputInjector::inject(const MouseAction &) { }
void InputInjector::inject(const KeyAction &) { }

} // namespace os_bridge
