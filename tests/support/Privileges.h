#pragma once

#include <QtGlobal>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

// Whether permission bits stop this process: root ignores them, so tests of
// denied access skip there.
inline bool permissionsIgnored()
{
#ifdef Q_OS_WIN
    return false;
#else
    return ::geteuid() == 0;
#endif
}

// Whether permission bits deny this process access: not for root, and not
// on Windows, where a folder's access is its access list.
inline bool modesDenyAccess()
{
#ifdef Q_OS_WIN
    return false;
#else
    return !permissionsIgnored();
#endif
}

// The reasons a case that needs POSIX skips on Windows.
#define FANFILE_NEEDS_MODES "permission bits are POSIX; Windows folders carry access lists"
#define FANFILE_NEEDS_POSIX_FILES "FIFOs, sockets and names that are not Unicode are POSIX"
#define FANFILE_NEEDS_SYMLINKS "symbolic links: Wine makes none, and Windows only with a privilege"
#define FANFILE_NEEDS_POSIX_USERS "access denied to a user needs POSIX permission bits"
