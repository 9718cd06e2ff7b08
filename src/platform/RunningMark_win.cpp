#include "platform/RunningMark.h"

#include <windows.h>

namespace platform {

void markRunning()
{
    // Never closed: the system closes it when the process ends, however it
    // ends. A failure only means the installer cannot see this process.
    ::CreateMutexW(nullptr, FALSE, L"Local\\Quillmere.Fanfile.Running");
}

} // namespace platform
