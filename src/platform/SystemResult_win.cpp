/*
 * Supplies the Windows half of SystemResult: native codes are sorted into ErrorKind and worded by
 * FormatMessageW, errno values worded by the C runtime. Each function works from the code passed
 * in, not from the thread's last error.
 */
#include "platform/SystemResult_p.h"

#include "platform/WinSupport_p.h"

#include <cstring>

namespace platform {

ErrorKind nativeErrorKind(int code)
{
    // A failed HRESULT such as 0x80070005 equals none of the ERROR_ values here; HRESULT_CODE
    // reduces it to 5, ERROR_ACCESS_DENIED.
    switch (DWORD(code)) {
    case ERROR_SUCCESS:
        return ErrorKind::None;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return ErrorKind::NotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return ErrorKind::AccessDenied;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_DIR_NOT_EMPTY:
        return ErrorKind::Exists;
    case win::IsFolderError:
        return ErrorKind::IsFolder;
    case ERROR_DIRECTORY:
        return ErrorKind::NotFolder;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ErrorKind::NoSpace;
    case ERROR_WRITE_PROTECT:
        return ErrorKind::ReadOnlyFileSystem;
    case ERROR_FILENAME_EXCED_RANGE:
        return ErrorKind::NameTooLong;
    case ERROR_NOT_SUPPORTED:
    case ERROR_CALL_NOT_IMPLEMENTED:
        return ErrorKind::Unsupported;
    default:
        return ErrorKind::Other;
    }
}

QString nativeErrorText(int code)
{
    wchar_t *buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address through the cast
    // pointer, hence LocalFree below. IGNORE_INSERTS leaves placeholders such as %1 as they are,
    // since no arguments are passed.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(code), 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    QString text = length ? QString::fromWCharArray(buffer, int(length)).trimmed()
                          : QStringLiteral("Error %1").arg(code);
    if (buffer)
        ::LocalFree(buffer);
    return text;
}

// The C runtime keeps the text per thread.
QString standardErrorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace platform
