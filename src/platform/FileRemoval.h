#pragma once

#include "platform/SystemResult.h"

#include <QString>

namespace platform {

// Deletes one file (a symbolic link is deleted itself, not what it points
// to). A missing file fails with NotFound, a folder with IsFolder; a file the
// user may not write is refused with AccessDenied, as the system refuses to
// delete a read-only file.
SystemResult deleteFile(const QString &path);

} // namespace platform
