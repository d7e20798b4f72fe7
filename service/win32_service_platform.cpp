#include "service/win32_service_platform.h"

#include <sddl.h>
#include <userenv.h>

#include "service/agent_command_line.h"
#include "service/service_constants.h"

namespace service_host {

// The core carries these codes without the system headers; they must be the system's own.
static_assert(SERVICE_WIN32_OWN_PROCESS == SERVICE_TYPE_OWN_PROCESS);
static_assert((SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN | SERVICE_ACCEPT_SESSIONCHANGE)
    == ACCEPTED_WHILE_RUNNING);
static_assert(SERVICE_STOPPED == static_cast<DWORD>(ServiceState::Stopped));
static_assert(SERVICE_START_PENDING == static_cast<DWORD>(ServiceState::StartPending));
static_assert(SERVICE_STOP_PENDING == static_cast<DWORD>(ServiceState::StopPending));
static_assert(SERVICE_RUNNING == static_cast<DWORD>(ServiceState::Running));
static_assert(SERVICE_CONTROL_STOP == CONTROL_CODE_STOP);
static_assert(SERVICE_CONTROL_INTERROGATE == CONTROL_CODE_INTERROGATE);
static_assert(SERVICE_CONTROL_SHUTDOWN == CONTROL_CODE_SHUTDOWN);
static_assert(SERVICE_CONTROL_SESSIONCHANGE == CONTROL_CODE_SESSION_CHANGE);
static_assert(NO_ERROR == RESULT_SUCCESS);
static_assert(ERROR_CALL_NOT_IMPLEMENTED == RESULT_CALL_NOT_IMPLEMENTED);
static_assert(ERROR_ALREADY_EXISTS == RESULT_ALREADY_EXISTS);
static_assert(MAX_PATH == PATH_BUFFER_CHARS);
static_assert(sizeof(STARTUPINFOW) == 104);

namespace {

constexpr DWORD SERVICE_TOKEN_ACCESS = TOKEN_ASSIGN_PRIMARY | TOKEN_DUPLICATE | TOKEN_QUERY
    | TOKEN_ADJUST_DEFAULT | TOKEN_ADJUST_SESSIONID;
static_assert(SERVICE_TOKEN_ACCESS == 0x18B);
constexpr DWORD AGENT_CREATION_FLAGS = CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT;
static_assert(AGENT_CREATION_FLAGS == 0x8000400);

using SendSasFunction = VOID(WINAPI *)(BOOL as_user);

// Never takes an event somebody else made: a squatter could otherwise hand the service an
// event with an access list of its own.
HANDLE create_sas_event()
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
            SAS_EVENT_SDDL, SDDL_REVISION_1, &descriptor, nullptr))
        return nullptr;
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.lpSecurityDescriptor = descriptor;
    attributes.bInheritHandle = FALSE;
    HANDLE event = CreateEventW(&attributes, FALSE, FALSE, SAS_EVENT_NAME);
    if (event && GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(event);
        event = nullptr;
        SetLastError(ERROR_ALREADY_EXISTS);
    }
    const DWORD error = GetLastError();
    LocalFree(descriptor);
    SetLastError(error);
    return event;
}

HANDLE create_event(BOOL manual_reset)
{
    return CreateEventW(nullptr, manual_reset, FALSE, nullptr);
}

} // namespace

EventSetup Win32ServicePlatform::create_events()
{
    // The error of the first failing step is kept, so that a later success cannot turn a
    // failed start into exit code 0.
    DWORD first_error = NO_ERROR;
    const auto note = [&first_error](HANDLE handle) {
        if (!handle && first_error == NO_ERROR)
            first_error = GetLastError();
        return handle;
    };
    m_stop_event = note(create_event(TRUE));
    m_session_change_event = note(create_event(FALSE));
    m_sas_event = note(create_sas_event());
    if (m_stop_event && m_session_change_event && m_sas_event)
        return {true, 0};
    return {false, first_error};
}

std::uint32_t Win32ServicePlatform::active_console_session()
{
    return WTSGetActiveConsoleSessionId();
}

std::uint64_t Win32ServicePlatform::now_ms()
{
    return GetTickCount64();
}

std::wstring Win32ServicePlatform::module_file_name()
{
    wchar_t buffer[PATH_BUFFER_CHARS];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, PATH_BUFFER_CHARS);
    return std::wstring(buffer, length);
}

bool Win32ServicePlatform::launch_agent(const AgentCommandLine &agent, std::uint32_t session)
{
    HANDLE process_token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), SERVICE_TOKEN_ACCESS, &process_token))
        return false;
    HANDLE agent_token = nullptr;
    DWORD session_id = session;
    bool ok = DuplicateTokenEx(process_token, MAXIMUM_ALLOWED, nullptr, SecurityIdentification,
                  TokenPrimary, &agent_token)
        && SetTokenInformation(agent_token, TokenSessionId, &session_id, sizeof session_id);
    // Without a block of its own the agent inherits the service's environment.
    void *environment = nullptr;
    if (ok && !CreateEnvironmentBlock(&environment, agent_token, FALSE))
        environment = nullptr;
    ok = ok && _create_agent_process(agent, agent_token, environment);
    if (environment)
        DestroyEnvironmentBlock(environment);
    if (agent_token)
        CloseHandle(agent_token);
    CloseHandle(process_token);
    return ok;
}

bool Win32ServicePlatform::_create_agent_process(
    const AgentCommandLine &agent, HANDLE token, void *environment)
{
    // Both texts must be writable for the call.
    std::wstring command_line = agent.command_line();
    std::wstring desktop = AGENT_DESKTOP;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.lpDesktop = desktop.data();
    PROCESS_INFORMATION process{};
    if (!CreateProcessAsUserW(token, agent.application_path().c_str(), command_line.data(), nullptr,
            nullptr, FALSE, AGENT_CREATION_FLAGS, environment, agent.directory().c_str(), &startup,
            &process))
        return false;
    m_agent = process;
    return true;
}

AgentPoll Win32ServicePlatform::poll_agent()
{
    return WaitForSingleObject(m_agent.hProcess, 0) == WAIT_TIMEOUT ? AgentPoll::Running
                                                                    : AgentPoll::Ended;
}

bool Win32ServicePlatform::terminate_agent(std::uint32_t wait_ms)
{
    // The result of the termination call does not matter: an agent that was exiting on its
    // own anyway also ends within the wait.
    TerminateProcess(m_agent.hProcess, 0);
    return WaitForSingleObject(m_agent.hProcess, wait_ms) == WAIT_OBJECT_0;
}

void Win32ServicePlatform::release_agent()
{
    if (m_agent.hProcess)
        CloseHandle(m_agent.hProcess);
    if (m_agent.hThread)
        CloseHandle(m_agent.hThread);
    m_agent = PROCESS_INFORMATION{};
}

WakeReason Win32ServicePlatform::wait_for_events(std::uint32_t timeout_ms)
{
    // The order of this list makes stop win when several events are set.
    const HANDLE events[] = {m_stop_event, m_session_change_event, m_sas_event};
    switch (WaitForMultipleObjects(3, events, FALSE, timeout_ms)) {
    case WAIT_OBJECT_0:
        return WakeReason::Stop;
    case WAIT_OBJECT_0 + 1:
        return WakeReason::SessionChange;
    case WAIT_OBJECT_0 + 2:
        return WakeReason::Sas;
    default:
        return WakeReason::Timeout;
    }
}

void Win32ServicePlatform::send_sas()
{
    // Only the system folder is searched, so a "sas.dll" planted beside the service or on the
    // path is never loaded into a system-account process.
    HMODULE library = LoadLibraryExW(SAS_LIBRARY, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!library)
        return;
    // Through the generic function type, which converts to and from any other without warning.
    const auto send = reinterpret_cast<SendSasFunction>(
        reinterpret_cast<void (*)()>(GetProcAddress(library, SAS_FUNCTION)));
    if (send)
        send(FALSE);
    FreeLibrary(library);
}

void Win32ServicePlatform::report_status(const ServiceStatus &status)
{
    SERVICE_STATUS record{};
    record.dwServiceType = SERVICE_TYPE_OWN_PROCESS;
    record.dwCurrentState = static_cast<DWORD>(status.state);
    record.dwControlsAccepted = status.controls_accepted;
    record.dwWin32ExitCode = status.win32_exit_code;
    record.dwServiceSpecificExitCode = 0;
    record.dwCheckPoint = 0;
    record.dwWaitHint = status.wait_hint_ms;
    SetServiceStatus(m_status_handle, &record);
}

void Win32ServicePlatform::set_stop_event()
{
    SetEvent(m_stop_event);
}

void Win32ServicePlatform::set_session_change_event()
{
    SetEvent(m_session_change_event);
}

} // namespace service_host
