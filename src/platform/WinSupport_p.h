#pragma once

// Helpers shared by the Windows side of the platform layer; never included
// outside src/platform.
#include "platform/Folder_p.h"
#include "platform/SystemResult.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <windows.h>

namespace platform::win {

// The text of `s` as the system's wide string, terminated.
inline const wchar_t *wide(const QString &s)
{
    return reinterpret_cast<const wchar_t *>(s.utf16());
}

// `name` inside the folder `folder`.
inline QString joined(const QString &folder, const QString &name)
{
    if (folder.endsWith(QLatin1Char('\\')))
        return folder + name;
    return folder + QLatin1Char('\\') + name;
}

// The form of `path` that the system takes without parsing it: absolute,
// with the "\\?\" prefix ("\\?\UNC\" for a share), so that names ending
// in a dot or a space, device names (CON, NUL, aux.txt) and paths of any
// length reach the file system as they are. A relative path is taken from
// the current folder first; "." and ".." steps are resolved, never sent.
// Paths shown to the user and stored stay in their usual form.
QString longPath(const QString &path);
// The folder that holds the long path `path`; a root stays the root.
QString longParent(const QString &path);

// The named streams of the file or folder at `path`, as ":name:$DATA",
// the unnamed one left out: 0 or the system's code. A file system without
// named streams (FAT) has none.
DWORD namedStreams(const QString &path, QStringList &names);
// Whether the file system of the open `file` holds named streams.
bool holdsNamedStreams(HANDLE file);
// Copies the named streams of the file or folder `sourcePath` (the mark of
// a downloaded file, Zone.Identifier, and any program's own) into the new
// entry `targetPath`, open as `target`, as the system's copy does: 0 or the
// system's code. `lost` tells that the target's file system holds no named
// streams, so the copy lacks some of the source's.
DWORD copyStreams(const QString &sourcePath, const QString &targetPath, HANDLE target, bool &lost);

// An owned handle.
class Handle {
public:
    explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : m_h(h) {}
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    ~Handle() { reset(); }
    HANDLE get() const { return m_h; }
    bool valid() const { return m_h != INVALID_HANDLE_VALUE && m_h != nullptr; }
    void reset(HANDLE h = INVALID_HANDLE_VALUE)
    {
        if (valid())
            ::CloseHandle(m_h);
        m_h = h;
    }
    HANDLE release()
    {
        HANDLE h = m_h;
        m_h = INVALID_HANDLE_VALUE;
        return h;
    }

private:
    HANDLE m_h;
};

// Opens the file or folder at `path` to read its attributes; a reparse point
// (a link) is the link itself unless `follow`.
inline HANDLE openForAttributes(const QString &path, bool follow)
{
    return ::CreateFileW(
        wide(longPath(path)), FILE_READ_ATTRIBUTES,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT), nullptr);
}

// 100-nanosecond intervals as nanoseconds.
inline qint64 nanoseconds(const FILETIME &t)
{
    return ((qint64(t.dwHighDateTime) << 32) | t.dwLowDateTime) * 100;
}

inline QDateTime localTime(const FILETIME &t)
{
    // Intervals since 1601 to milliseconds since 1970.
    const qint64 intervals = (qint64(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    return QDateTime::fromMSecsSinceEpoch((intervals - 116444736000000000LL) / 10000,
                                          Qt::LocalTime);
}

// The attributes a program may set, and those the user sees.
constexpr DWORD SettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                     FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                     FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_OFFLINE |
                                     FILE_ATTRIBUTE_TEMPORARY;
constexpr DWORD SeenAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// Gives the entry at the long path `path` the settable ones of `attributes`;
// 0 or the system's code. `got`, when given, receives the attributes the
// entry has afterwards (INVALID_FILE_ATTRIBUTES when they cannot be read).
DWORD setAttributes(const QString &path, DWORD attributes, DWORD *got = nullptr);

// The stamp of the file open as `h`.
FileStamp stampOf(HANDLE h);

// The system's code for "an operation is not supported on a folder",
// which stands for "is a folder".
constexpr DWORD IsFolderError = 336; // ERROR_DIRECTORY_NOT_SUPPORTED

} // namespace platform::win
