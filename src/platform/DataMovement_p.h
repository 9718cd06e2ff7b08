#pragma once
// The data of a regular file and what it carries besides, moved into its
// copy by the kernel where it can, and the copies into unnamed files.
// Private to the POSIX side of the platform layer.

#include "platform/AccessRules_p.h"
#include "platform/FileCopy_p.h"
#include "platform/PosixSupport_p.h"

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
// meanwhile.
int copyContent(int in, int out, const struct stat &st, Carried &carried,
                const CopyProgress &progress, bool &cancelled);

// Tells a done copy what it carried and learned.
void setCarried(CopyOutcome &outcome, const Carried &carried);

// A file without a name (O_TMPFILE) takes its name with one link once it is
// complete: no temporary entry to make and rename, and nothing left behind
// by a failure or a cancel, whose file vanishes with its descriptor. The
// link goes through /proc, which must be there.
bool unnamedFilesWork();

// Copies into an unnamed file and links it under the rule. False when the
// file system has no unnamed files: nothing was done, and the caller copies
// through a named temporary file.
bool copyUnnamed(int in, const struct stat &st, Carried &carried, const Folder &to,
                 const NativeName &target, TargetRule rule, const NameCandidate &candidate,
                 const CopyProgress &progress, const KeepEntry &keep, CopyOutcome &outcome);

} // namespace platform::filecopy
