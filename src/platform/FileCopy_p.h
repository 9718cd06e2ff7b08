#pragma once

// The per-system half of the file copy: FileCopy.cpp checks the folders and
// picks the copy for the entry's kind, each backend makes the copies. For the
// platform layer's own use.

#include "platform/FanOutCopy.h"
#include "platform/FileCopy.h"

namespace platform::filecopy {

inline CopyOutcome failed(const SystemResult &error)
{
    CopyOutcome outcome;
    outcome.status = CopyStatus::Failed;
    outcome.error = error;
    return outcome;
}

// The system's own code for a failure the portable part finds: NotFound (no
// folder to copy from or into), IsFolder (a folder given as the entry to
// copy), else Unsupported (an entry of a kind that is not copied).
SystemResult failure(ErrorKind kind);

// The copies of each kind of entry, with copyEntry's arguments; `from` and
// `to` are open folders.
// A regular file, or with `followLink` whatever file a link at `name` points
// to.
CopyOutcome copyRegularEntry(const Folder &from, const NativeName &name, bool followLink,
                             const Folder &to, const NativeName &target, TargetRule rule,
                             const NameCandidate &candidate, const CopyProgress &progress,
                             const KeepEntry &keep, bool hash);
// A symbolic link itself.
CopyOutcome copyLinkEntry(const Folder &from, const NativeName &name, const Folder &to,
                          const NativeName &target, TargetRule rule, const NameCandidate &candidate,
                          const KeepEntry &keep);
// A named pipe, made anew.
CopyOutcome copyFifoEntry(const Folder &from, const NativeName &name, bool followLink,
                          const Folder &to, const NativeName &target, TargetRule rule,
                          const NameCandidate &candidate, const KeepEntry &keep);

// A regular file (followed as copyRegularEntry follows it) into several
// targets whose folders are open, as copyEntryToTargets describes.
std::vector<CopyOutcome> copyRegularToTargets(const Folder &from, const NativeName &name,
                                              bool followLink,
                                              const std::vector<CopyTarget> &targets,
                                              const CopyProgress &progress);

} // namespace platform::filecopy
