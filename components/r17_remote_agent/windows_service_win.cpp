#include <vector>

#include <windows.h>

#include "components/r17_remote_agent/windows_service.h"

namespace r17_remote_agent {

namespace {

// Waiting for a stop happens on the GUI thread (the removal is a button's handler): a service
// that takes longer is removed by the manager once it has stopped.
constexpr ULONGLONG STOP_WAIT_MS = 10000;
constexpr DWORD STOP_POLL_MS = 200;

/// A service manager handle, closed with its scope.
class ScHandle
{
public:
    explicit ScHandle(SC_HANDLE handle)
        : m_handle(handle)
    {
    }
    ~ScHandle()
    {
        if (m_handle)
            CloseServiceHandle(m_handle);
    }
    ScHandle(const ScHandle &) = delete;
    ScHandle &operator=(const ScHandle &) = delete;

    SC_HANDLE get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    SC_HANDLE m_handle;
};

ScHandle open_manager(DWORD access)
{
    return ScHandle(OpenSCManagerW(nullptr, nullptr, access));
}

bool query_status(SC_HANDLE service, SERVICE_STATUS_PROCESS *status)
{
    DWORD needed = 0;
    return QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE *>(status),
        sizeof(*status), &needed);
}

bool query_config(SC_HANDLE service, WindowsService::Status *out)
{
    DWORD needed = 0;
    QueryServiceConfigW(service, nullptr, 0, &needed);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return false;
    std::vector<unsigned char> buffer(needed);
    auto *config = reinterpret_cast<QUERY_SERVICE_CONFIGW *>(buffer.data());
    if (!QueryServiceConfigW(service, config, needed, &needed))
        return false;
    out->starts_automatically = config->dwStartType == SERVICE_AUTO_START;
    out->command_line = QString::fromWCharArray(config->lpBinaryPathName);
    out->account = QString::fromWCharArray(config->lpServiceStartName);
    return true;
}

/// Asks a running service to stop and waits a while for it to report stopped.
void stop_and_wait(SC_HANDLE service)
{
    SERVICE_STATUS_PROCESS status = {};
    if (!query_status(service, &status) || status.dwCurrentState == SERVICE_STOPPED)
        return;
    SERVICE_STATUS ignored = {};
    ControlService(service, SERVICE_CONTROL_STOP, &ignored);
    const ULONGLONG until = GetTickCount64() + STOP_WAIT_MS;
    while (GetTickCount64() < until && query_status(service, &status)
        && status.dwCurrentState != SERVICE_STOPPED)
        Sleep(STOP_POLL_MS);
}

} // namespace

WindowsService::Status WindowsService::query()
{
    Status out;
    const ScHandle manager = open_manager(SC_MANAGER_CONNECT);
    if (!manager) {
        out.error = GetLastError();
        return out;
    }
    const ScHandle service(
        OpenServiceW(manager.get(), NAME, SERVICE_QUERY_STATUS | SERVICE_QUERY_CONFIG));
    if (!service) {
        out.error = GetLastError();
        if (out.error == ERROR_SERVICE_DOES_NOT_EXIST)
            out.presence = Presence::Missing;
        return out;
    }
    SERVICE_STATUS_PROCESS status = {};
    if (!query_status(service.get(), &status) || !query_config(service.get(), &out)) {
        out.error = GetLastError();
        return out;
    }
    out.presence = Presence::Installed;
    out.state = status.dwCurrentState;
    out.process_id = status.dwCurrentState == SERVICE_RUNNING ? status.dwProcessId : 0;
    return out;
}

unsigned long WindowsService::register_service(const QString &command_line, bool *existed)
{
    *existed = false;
    const ScHandle manager = open_manager(SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE);
    if (!manager)
        return GetLastError();
    const std::wstring path = command_line.toStdWString();
    // A null account is the system account (LocalSystem).
    const ScHandle created(CreateServiceW(manager.get(), NAME, NAME, SERVICE_QUERY_STATUS,
        SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_NORMAL, path.c_str(), nullptr,
        nullptr, nullptr, nullptr, nullptr));
    if (created)
        return ERROR_SUCCESS;
    if (GetLastError() != ERROR_SERVICE_EXISTS)
        return GetLastError();
    *existed = true;
    const ScHandle service(OpenServiceW(manager.get(), NAME, SERVICE_CHANGE_CONFIG));
    if (!service)
        return GetLastError();
    if (!ChangeServiceConfigW(service.get(), SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START,
            SERVICE_ERROR_NORMAL, path.c_str(), nullptr, nullptr, nullptr, L"LocalSystem", L"",
            NAME))
        return GetLastError();
    return ERROR_SUCCESS;
}

unsigned long WindowsService::remove(bool *existed)
{
    *existed = false;
    const ScHandle manager = open_manager(SC_MANAGER_CONNECT);
    if (!manager)
        return GetLastError();
    const ScHandle service(
        OpenServiceW(manager.get(), NAME, DELETE | SERVICE_STOP | SERVICE_QUERY_STATUS));
    if (!service)
        return GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST ? ERROR_SUCCESS : GetLastError();
    *existed = true;
    stop_and_wait(service.get());
    if (!DeleteService(service.get()) && GetLastError() != ERROR_SERVICE_MARKED_FOR_DELETE)
        return GetLastError();
    return ERROR_SUCCESS;
}

QString WindowsService::state_word(const Status &status)
{
    if (status.presence == Presence::Missing)
        return QStringLiteral("not installed");
    if (status.presence != Presence::Installed)
        return QStringLiteral("unknown");
    switch (status.state) {
    case SERVICE_RUNNING:
        return QStringLiteral("running");
    case SERVICE_STOPPED:
        return QStringLiteral("stopped");
    case SERVICE_START_PENDING:
    case SERVICE_CONTINUE_PENDING:
        return QStringLiteral("starting");
    case SERVICE_STOP_PENDING:
        return QStringLiteral("stopping");
    case SERVICE_PAUSED:
    case SERVICE_PAUSE_PENDING:
        return QStringLiteral("paused");
    default:
        return QStringLiteral("unknown");
    }
}

} // namespace r17_remote_agent
