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
