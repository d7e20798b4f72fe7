#include "components/os_bridge/secure_attention_win.h"

#include <windows.h>

namespace os_bridge {

namespace {

// The service creates this auto-reset event and turns each setting of it into one sequence.
constexpr wchar_t SAS_EVENT_NAME[] = L"Global\\Quorvel_SAS";

QString failed_with(DWORD error)
{
    return QStringLiteral("Ctrl+Alt+Del gönderilemedi (Windows hata kodu %1).").arg(error);
}

} // namespace

QString request_secure_attention()
{
    HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, SAS_EVENT_NAME);
    if (event == nullptr) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) {
            return QStringLiteral("Ctrl+Alt+Del gönderilemedi: Quorvel hizmeti bu bilgisayarda "
                                  "çalışmıyor. Hizmeti kurup başlatın.");
        }
        if (error == ERROR_ACCESS_DENIED) {
            return QStringLiteral("Ctrl+Alt+Del gönderilemedi: bunun için uygulamanın Quorvel "
                                  "hizmetiyle ya da yönetici olarak çalışması gerekir.");
        }
        return failed_with(error);
    }
    const bool set = SetEvent(event) != 0;
    const DWORD error = GetLastError();
    CloseHandle(event);
    if (!set) {
        return failed_with(error);
    }
    return {};
}

} // namespace os_bridge
