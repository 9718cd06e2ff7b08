#pragma once

#include "platform/SystemResult.h"

#include <QString>
#include <QtGlobal>

#include <functional>

namespace platform {

// Progress of one file copy: the file's total size and the bytes copied so
// far. Called once before the first byte (done 0), then after every chunk;
// returning false cancels the copy. done never exceeds total (a source that
// grows while it is copied raises total).
using CopyProgress = std::function<bool(qint64 total, qint64 done)>;

enum class CopyStatus {
    Done,
    Cancelled,    // the progress callback answered false
    TargetExists, // fail-if-exists and an entry of the target's name exists
    Failed,       // see error and errorText
};

struct CopyOutcome {
    CopyStatus status = CopyStatus::Done;
    int error = 0;     // errno for Failed, EEXIST for TargetExists, else 0
    QString errorText; // the system's text for error

    bool done() const { return status == CopyStatus::Done; }
};

// Copies the file at `source` (a symbolic link is followed) to the path
// `target` (its folder must exist) with its data, modification time and
// permission bits (rwx for owner, group and others).
//
// The data goes to a hidden temporary file in the target's folder, which
// takes the target's name only when complete: a failed or cancelled copy
// leaves no partial target, and an existing target survives it unchanged.
// With `failIfExists`, any existing entry of the target's name (file,
// folder, link) refuses the copy before any data moves, including one that
// appears while the data is copied. Without it, an existing file is
// replaced, except one the user may not write (refused with EACCES, as the
// system refuses a read-only file) or a folder (EISDIR). Only regular files
// are copied; other kinds of source fail with ENOTSUP, a folder with EISDIR.
//
// An empty `progress` copies without reports.
CopyOutcome copyFile(const QString &source, const QString &target, bool failIfExists,
                     const CopyProgress &progress = {});

// Copies the symbolic link `source` itself (never what it points to) to
// `target`, with the link's modification time, under the same rules for an
// existing target as copyFile.
CopyOutcome copySymlink(const QString &source, const QString &target, bool failIfExists);

// Writes out every cached change of the file system that holds `path`, so
// that copied data is on the disk before its source is deleted.
SystemResult flushFileSystem(const QString &path);

} // namespace platform
