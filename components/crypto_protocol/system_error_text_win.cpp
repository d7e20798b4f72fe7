#include <windows.h>

#include "components/crypto_protocol.h"

namespace crypto_protocol {

QString system_error_text(unsigned long code)
{
    wchar_t *text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(code), 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    const QString out = length > 0 ? QString::fromWCharArray(text, int(length)).trimmed()
                                   : QStringLiteral("Windows hata kodu %1").arg(code);
    LocalFree(text);
    return out;
}

} // namespace crypto_protocol
