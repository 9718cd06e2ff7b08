/*
 * Turns a Windows error code into the system's message text, falling back to "Error" and the
 * number.
 */
#include "platform/PlatformError.h"

#include <windows.h>

namespace platform {

QString systemErrorText(int error)
{
    wchar_t *buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(error), 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    // The system's messages end in a line break, which trimmed() removes.
    QString text = length ? QString::fromWCharArray(buffer, int(length)).trimmed()
                          : QStringLiteral("Error %1").arg(error);
    if (buffer)
        ::LocalFree(buffer);
    return text;
}

} // namespace platform
