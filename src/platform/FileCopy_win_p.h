#pragma once
// The steps of a regular file's copy on Windows, shared by the copy into one
// target and the copy read once into several. Private to the Windows side
// of the platform layer.

#include "platform/FileCopy_p.h"
#include "platform/WinSupport_p.h"

namespace platform::filecopy {

// A regular file open for its copy, and what it was when it was opened.
struct SourceFile {
    QString path;
    bool followLink = false;
    win::Handle in;
    BY_HANDLE_FILE_INFORMATION info{};
    FileStamp stamp;
};

// Opens the regular file `name` of `from` (a link followed with
// `followLink`) to read it: 0 or the system's code (a folder or a link
// that is not followed refuses it).
DWORD openSource(const Folder &from, const NativeName &name, bool followLink, SourceFile &source);

// Where a copy goes: the target's path, numbered on as the rule says, and
// the identity of the entry a replace replaces.
struct TargetPlace {
    QString folder;
    QString path;
    quint64 n = 0;
    FileId replaced;
};

// One target of a regular file's copy, in three steps: openTarget before
// the data moves (the refusals the target's rule makes, then a hidden
// temporary file in the target's folder), then the data into `out` and
// finishTarget, then commitTarget, which gives the copy its name under the
// rule, or dropTarget, which leaves nothing behind. The folder of `to` must
// outlive it. finishTarget may run on a thread of its own; the others call
// the target's `candidate` and `keep` and run on the caller's thread.
struct TargetWrite {
    CopyTarget to;

    TargetPlace place;
    QString tempPath;
    win::Handle out;
    FileId written;               // the copy's identity, read before its rename
    bool lost = false;            // an attribute or a stream the target could not hold
    SystemResult attributesError; // why the target took none of the attributes
};

// False with `outcome` telling why when the target is refused or its
// temporary file cannot be made.
bool openTarget(TargetWrite &write, const SourceFile &source, CopyOutcome &outcome);
// Appends `size` bytes to the copy: 0 or the system's code.
DWORD writeData(HANDLE out, const char *data, DWORD size);
// Once the data is in: the named streams, the time, the flush to the disk
// and the attributes; 0 or the system's code.
DWORD finishTarget(TargetWrite &write, const SourceFile &source);
CopyOutcome commitTarget(TargetWrite &write, const SourceFile &source);
// Returns `outcome`, the reason the copy stops.
CopyOutcome dropTarget(TargetWrite &write, const CopyOutcome &outcome);

} // namespace platform::filecopy
