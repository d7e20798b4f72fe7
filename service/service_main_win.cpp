// Entry of service-host: hands the service "Quorvel" to the control dispatcher, which runs
// ServiceMain on a thread of its own and the control handler on this one.

#include <string>

#include <windows.h>

#include "service/service_constants.h"
#include "service/service_control_handler.h"
#include "service/service_runner.h"
#include "service/win32_service_platform.h"

namespace {

using service_host::ServiceControlHandler;
using service_host::Win32ServicePlatform;

// Both live until the process ends: the dispatcher thread may still be inside the control
// handler when ServiceMain returns on the service thread.
Win32ServicePlatform platform;
ServiceControlHandler control_handler(platform);

DWORD WINAPI service_control_handler(DWORD control, DWORD, LPVOID, LPVOID)
{
    return control_handler.handle(control);
}

void WINAPI ServiceMain(DWORD, LPWSTR *)
{
    const SERVICE_STATUS_HANDLE status_handle =
        RegisterServiceCtrlHandlerExW(service_host::SERVICE_NAME, service_control_handler, nullptr);
    if (!status_handle)
        return;
    platform.set_status_handle(status_handle);
    service_host::ServiceRunner(platform).run();
}

} // namespace

int wmain(int, wchar_t **)
{
    // The table wants a writable name.
    std::wstring name = service_host::SERVICE_NAME;
    SERVICE_TABLE_ENTRYW table[] = {{name.data(), ServiceMain}, {nullptr, nullptr}};
    return StartServiceCtrlDispatcherW(table) ? 0 : 1;
}
