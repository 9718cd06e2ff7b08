#include "platform/RegularFile_p.h"

#include "platform/WinSupport_p.h"

namespace platform {

using regularfile::failed;
using regularfile::judged;

RegularFileContent readRegularFile(const QString &path, qint64 limit, bool readData)
{
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder does not open.
    const QString native = win::longPath(path);
    win::Handle h(::CreateFileW(win::wide(native), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.valid()) {
        const DWORD error = ::GetLastError();
        // A file this user may not read is still too large by its size.
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (::GetFileAttributesExW(win::wide(native), GetFileExInfoStandard, &data) &&
            !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            ((qint64(data.nFileSizeHigh) << 32) | data.nFileSizeLow) > limit)
            return judged(RegularFileState::TooLarge);
        return failed(SystemResult::fromNative(int(error)));
    }
    // A pipe or a character device (CON, a serial port) is no file.
    if (::GetFileType(h.get()) != FILE_TYPE_DISK)
        return judged(RegularFileState::NotRegular);
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(h.get(), &size))
        return failed(SystemResult::fromNative(int(::GetLastError())));
    if (size.QuadPart > limit)
        return judged(RegularFileState::TooLarge);
    if (!readData)
        return judged(RegularFileState::Read);
    const auto readSome = [&h](char *buffer, qint64 size, SystemResult &error) {
        DWORD n = 0;
        if (!::ReadFile(h.get(), buffer, DWORD(size), &n, nullptr)) {
            error = SystemResult::fromNative(int(::GetLastError()));
            return qint64(-1);
        }
        return qint64(n);
    };
    return regularfile::readUpTo(size.QuadPart, limit, readSome);
}

} // namespace platform
