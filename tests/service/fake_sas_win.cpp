// Stand-in for the system's "sas.dll" in the wine tests, where the real SendSAS ends the process
// that calls it. Put into the wine prefix's system folder (and preferred to wine's own with
// WINEDLLOVERRIDES=sas=n), it appends one line per call, "SendSAS <AsUser>", to
// "sas_calls.log" beside itself, so that a test sees the service ask for Ctrl+Alt+Del.
#include <cstdio>
#include <string>

#include <windows.h>

extern "C" __declspec(dllexport) void WINAPI SendSAS(BOOL as_user)
{
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            reinterpret_cast<LPCWSTR>(&SendSAS), &self))
        return;
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    std::wstring log(path, length);
    log = log.substr(0, log.find_last_of(L'\\') + 1) + L"sas_calls.log";
    if (std::FILE *file = _wfopen(log.c_str(), L"ab")) {
        std::fprintf(file, "SendSAS %d\r\n", as_user ? 1 : 0);
        std::fclose(file);
    }
}
