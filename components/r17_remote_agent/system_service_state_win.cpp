// The state of the "Quorvel" service, as the Windows service manager reports it. Asked every
// few seconds from the status tick's worker thread; the manager answers at once.
#include <QString>

#include <windows.h>
// Needs the types of windows.h.
#include <tlhelp32.h>

#include "components/r17_remote_agent.h"
#include "components/r17_remote_agent/windows_service.h"

namespace r17_remote_agent {

namespace {

const wchar_t AGENT_FILE[] = L"R17_Remote_Agent.exe";

/// Whether a process of the agent's program runs as a child of process parent.
bool agent_runs_under(DWORD parent)
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return false;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    bool found = false;
    for (bool more = Process32FirstW(snapshot, &entry); more && !found;
         more = Process32NextW(snapshot, &entry))
        found = entry.th32ParentProcessID == parent
            && CompareStringOrdinal(entry.szExeFile, -1, AGENT_FILE, -1, TRUE) == CSTR_EQUAL;
    CloseHandle(snapshot);
    return found;
}

} // namespace

QString system_service_state()
{
    return WindowsService::state_word(WindowsService::query());
}

bool system_service_active()
{
    // The service host starts the agent as its own child and starts it again when it ends.
    const WindowsService::Status s = WindowsService::query();
    return WindowsService::state_word(s) == QLatin1String("running") && s.process_id != 0
        && agent_runs_under(s.process_id);
}

} // namespace r17_remote_agent
