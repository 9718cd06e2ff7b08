#pragma once

#include "platform/SystemResult.h"

#include <QString>

namespace platform {

// Deletes one file (a symbolic link is deleted itself, not what it points
// to). A missing file fails with NotFound, a folder with IsFolder; a file the
// user may not write is refused with AccessDenied, as the system refuses to
// delete a read-only file.
SystemResult deleteFile(const QString &path);

// Deletes the folder `path` with everything under it. Folders the user owns
// are first made writable so that read-only content goes too; whatever still
// cannot be removed stays, without a report. Symbolic links inside are
// removed as links and never followed; a link at `path` itself is removed as
// a link. Returns whether nothing is left at `path`.
bool removeTree(const QString &path);

} // namespace platform
