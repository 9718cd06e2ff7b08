#pragma once
// The data of a regular file and what it carries besides, moved into its
// copy by the kernel where it can, and the copies into unnamed files.
// Private to the POSIX side of the platform layer.

#include "platform/AccessRules_p.h"
#include "platform/FileCopy_p.h"
#include "platform/PosixSupport_p.h"
#include "platform/TargetNames_p.h"

#include <sys/stat.h>

namespace platform::filecopy {

// The temporary file is created with the source's permission bits; only
// those the creation mask took away are set again, which saves a call for
// nearly every file.
inline mode_t creationMode(const struct stat &source)
{
    return source.st_mode & 0777;
}

// What the copy of a regular file carries from its source besides the data,
// and what it learns on the way.
struct Carried {
    posix::CarriedAttributes attributes;
    bool lost = false;    // an attribute or access rule the target could not hold
    bool changed = false; // the source was written to while its data was copied
    FileId written;       // the identity of the copy, once its data is in

    Carried(int source, const struct stat &st) : attributes(source, st.st_mode) {}
};

// A copy is created no wider than its source's access rules allow, and
// writable by its owner while its attributes are set.
inline mode_t creationMode(const Carried &carried)
{
    return carried.attributes.safeMode() | (carried.attributes.hasUserAttributes() ? S_IWUSR : 0);
}

// Data, then owner, attributes, mode and modification time. The source is
// looked at again once its data is in, to tell whether it changed
// meanwhile. With a `hasher`, the data is read and written by this process
// and hashed as written, holes as the zeros they read as.
int copyContent(int in, int out, const struct stat &st, Carried &carried,
                const CopyProgress &progress, bool &cancelled, ContentHasher *hasher = nullptr);

// Whether the source open as `in`, which was `st` when its copy began, was
// written to since.
bool sourceChanged(int in, const struct stat &st);

// Owner, attributes, mode, access rules and modification time of the copy
// `out` once its data is in; notes its identity in `carried`.
int copyAttributes(int out, const struct stat &source, Carried &carried);

// A file with holes, whose copy keeps them.
bool isSparse(const struct stat &st);

// Opens the regular file `name` of `from` for its copy and tells what it is;
// 0 or an errno (ENOTSUP for anything but a regular file).
int openSource(const Folder &from, const NativeName &name, bool followLink, posix::Fd &in,
               struct stat &st);

// Tells a done copy what it carried and learned.
void setCarried(CopyOutcome &outcome, const Carried &carried);

// A file without a name (O_TMPFILE) takes its name with one link once it is
// complete: no temporary entry to make and rename, and nothing left behind
// by a failure or a cancel, whose file vanishes with its descriptor. The
// link goes through /proc, which must be there.
bool unnamedFilesWork();

// One target of a regular file's copy, in three steps: openTarget before
// the data moves (refusals the rule makes early, then the file the data
// goes to: unnamed where the file system has them, else a hidden
// temporary), then the data and attributes into `out`, then commitTarget,
// which gives the copy its name under the rule, or dropTarget, which leaves
// nothing behind. The folder of `to` must outlive it.
struct TargetWrite {
    CopyTarget to;

    TargetPlace place;
    posix::Fd out;
    bool unnamed = false;
    quint64 n = 0; // the candidate a named temporary was made for
};

// False with `outcome` telling why when the target is refused or cannot be
// opened.
bool openTarget(TargetWrite &write, int in, const struct stat &st, const Carried &carried,
                CopyOutcome &outcome);
CopyOutcome commitTarget(TargetWrite &write, const struct stat &st, const Carried &carried);
// Returns `outcome`, the reason the copy stops.
CopyOutcome dropTarget(TargetWrite &write, const CopyOutcome &outcome);

} // namespace platform::filecopy
