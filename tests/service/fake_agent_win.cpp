// Stand-in for the access agent in the wine smoke test, installed as "R17_Remote_Agent.exe".
// Started by the service, it appends one line "<command line>|<working folder>" to
// "agent_runs.log" in its working folder, leaves its status for the installer there as the
// agent does ("agent_status.txt", with a made-up device ID), leaves "agent_restarted.flag"
// from its second run on, and ends half a second later, so that the test can wait for a
// restart without timing it. Started with "--hold-sas-event" it instead creates the service's
// SAS event, says so with "sas_event_held.flag" and holds the event for a minute, so that a
// service started meanwhile finds the name taken.

#include <cstdio>
#include <cwchar>
#include <string>

#include <windows.h>

namespace {

std::string to_utf8(const std::wstring &text)
{
    const int size = WideCharToMultiByte(
        CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), result.data(),
        size, nullptr, nullptr);
    return result;
}

bool exists(const wchar_t *file)
{
    return GetFileAttributesW(file) != INVALID_FILE_ATTRIBUTES;
}

bool touch(const wchar_t *file)
{
    std::FILE *flag = _wfopen(file, L"wb");
    if (!flag)
        return false;
    std::fclose(flag);
    return true;
}

int hold_sas_event()
{
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, L"Global\\Quorvel_SAS");
    if (!event || !touch(L"sas_event_held.flag"))
        return 2;
    Sleep(60000);
    CloseHandle(event);
    return 0;
}

int record_run()
{
    wchar_t folder[MAX_PATH];
    const DWORD length = GetCurrentDirectoryW(MAX_PATH, folder);
    const std::wstring line =
        std::wstring(GetCommandLineW()) + L"|" + std::wstring(folder, length) + L"\n";
    const bool restarted = exists(L"agent_runs.log");
    std::FILE *log = _wfopen(L"agent_runs.log", L"ab");
    if (!log)
        return 2;
    const std::string bytes = to_utf8(line);
    std::fwrite(bytes.data(), 1, bytes.size(), log);
    std::fclose(log);
    std::FILE *status = _wfopen(L"agent_status.txt", L"wb");
    if (!status)
        return 2;
    std::fputs("Cihaz ID: 111 222 333\nParmak izi: 0000-1111-2222-3333\n", status);
    std::fclose(status);
    if (restarted && !touch(L"agent_restarted.flag"))
        return 2;
    Sleep(500);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc >= 2 && std::wcscmp(argv[1], L"--hold-sas-event") == 0)
        return hold_sas_event();
    return record_run();
}
