#include <QDir>

#include <windows.h>

#include "app/agent/single_instance_lock.h"

std::unique_ptr<SingleInstanceLock> SingleInstanceLock::acquire(
    const QString &path, QString *error, bool *held)
{
    if (held)
        *held = false;
    // No sharing: while one handle is open every other open fails, in this process as in any
    // other. The folder's own access list keeps the file to the agent's account.
    const HANDLE handle = CreateFileW(QDir::toNativeSeparators(path).toStdWString().c_str(),
        GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        const bool busy = code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
        if (held)
            *held = busy;
        *error = busy ? QStringLiteral("Bu bilgisayarda başka bir Quorvel ajanı zaten çalışıyor.")
                      : QStringLiteral("Ajan kilit dosyası açılamadı (Windows hata kodu %1): %2")
                            .arg(code)
                            .arg(QDir::toNativeSeparators(path));
        return nullptr;
    }
    return std::unique_ptr<SingleInstanceLock>(
        new SingleInstanceLock(reinterpret_cast<std::intptr_t>(handle)));
}

SingleInstanceLock::~SingleInstanceLock()
{
    CloseHandle(reinterpret_cast<HANDLE>(m_handle));
}
