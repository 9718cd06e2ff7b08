/*
 * Answers the questions about existence, time and size from one attribute query, attributesOf, and
 * makes folders by climbing to the nearest one that exists. Failures become a SystemResult from
 * the system's last error, which has to be read before another call replaces it. An empty path is
 * settled before the system is asked.
 */
#include "platform/FileSystem.h"

#include "platform/WinSupport_p.h"

namespace platform {

using win::wide;

namespace {

// `data` is filled only when this returns true; an empty path returns false without setting the
// last error.
bool attributesOf(const QString &path, WIN32_FILE_ATTRIBUTE_DATA &data)
{
    return !path.isEmpty() &&
           ::GetFileAttributesExW(wide(win::longPath(path)), GetFileExInfoStandard, &data);
}

} // namespace

QChar pathSeparator()
{
    return QLatin1Char('\\');
}

bool fileExists(const QString &path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    return attributesOf(path, data) && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool directoryExists(const QString &path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    return attributesOf(path, data) && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

SystemResult forceDirectories(const QString &path)
{
    if (path.isEmpty())
        return SystemResult::fromNative(ERROR_PATH_NOT_FOUND);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (attributesOf(path, data))
        return SystemResult::fromNative(
            (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? 0 : ERROR_ALREADY_EXISTS);
    QString trimmed = path;
    // Stopping at three characters keeps the separator of "C:\", without which the text would no
    // longer name the drive's root.
    while (trimmed.size() > 3 && isRootPath(trimmed))
        trimmed.chop(1);
    // The parents first (a drive's root is there or not), then this folder.
    const QString parentPath = parentFolder(trimmed);
    // The second test ends the recursion: "C:\a\b" climbs to "C:\a" and then "C:\", whose parent
    // is itself and no shorter. A bare name such as "a" stops here too.
    if (parentPath.size() > 2 && parentPath.size() < trimmed.size()) {
        const SystemResult parent = forceDirectories(parentPath);
        // A file where a parent should be.
        if (parent.kind == ErrorKind::Exists)
            return SystemResult::fromNative(ERROR_DIRECTORY);
        if (!parent.ok())
            return parent;
    }
    if (::CreateDirectoryW(wide(win::longPath(trimmed)), nullptr))
        return {};
    // Kept before directoryExists makes a system call that can overwrite it. A folder made by
    // someone else since the first test counts as success.
    const DWORD error = ::GetLastError();
    if (error == ERROR_ALREADY_EXISTS && directoryExists(trimmed))
        return {};
    return SystemResult::fromNative(int(error));
}

QDateTime lastWriteTime(const QString &path, SystemResult *error)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!attributesOf(path, data)) {
        // No system call was made for an empty path, so the last error would be left over from
        // something else.
        if (error)
            *error = SystemResult::fromNative(path.isEmpty() ? ERROR_PATH_NOT_FOUND
                                                             : int(::GetLastError()));
        return {};
    }
    return win::localTime(data.ftLastWriteTime);
}

qint64 fileSize(const QString &path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!attributesOf(path, data) || (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return -1;
    // Widened before the shift, as the high half has only 32 bits: high 1 and low 5 give
    // 4294967301.
    return (qint64(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

qint64 copiedBytes(const QString &path)
{
    // The system's copy writes every byte of a file, holes included.
    return fileSize(path);
}

SpaceInfo spaceOf(const QString &path)
{
    ULARGE_INTEGER available, total, free;
    if (path.isEmpty())
        return {};
    // The long form names a folder with a trailing separator.
    QString folder = win::longPath(path);
    if (!folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('\\');
    if (!::GetDiskFreeSpaceExW(wide(folder), &available, &total, &free) &&
        !::GetDiskFreeSpaceExW(wide(path), &available, &total, &free))
        return {};
    // Use is total less free, not less available, which a user's quota can make smaller: total
    // 100, free 40 and available 25 give 60 in use.
    SpaceInfo space{qint64(available.QuadPart), qint64(total.QuadPart - free.QuadPart), true};
    space.sized = total.QuadPart > 0;
    space.usedBoundsFiles = space.sized;
    return space;
}

} // namespace platform
