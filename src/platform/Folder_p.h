#pragma once

// What the backends need of an open folder besides its public calls; for the
// platform layer's own use.

#include "platform/Folder.h"

namespace platform {

struct FolderPrivate {
    // The system's handle (a descriptor on POSIX systems).
    static qintptr handle(const Folder &folder) { return folder.m_handle; }
    // The path the folder was opened at, where the system names entries by
    // their paths (Windows); empty elsewhere.
    static QString path(const Folder &folder) { return folder.m_path; }
};

} // namespace platform
