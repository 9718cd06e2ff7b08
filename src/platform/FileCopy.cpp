/*
 * Copies one directory entry by working out its kind and handing it to the matching backend
 * function. The two path-based calls at the end split each path into an open folder and a name,
 * then go through copyEntry with a fixed kind, so its folder check covers them too.
 */
#include "platform/FileCopy.h"

#include "platform/FileCopy_p.h"
#include "platform/FileSystem.h"

namespace platform {

using filecopy::failed;
using filecopy::failure;

namespace {

struct OpenedPlace {
    Folder folder;
    NativeName name;
};

OpenedPlace openPlace(const QString &path)
{
    // A folder that fails to open is not reported here; copyEntry's valid() check turns it into
    // NotFound.
    return {Folder::open(parentFolder(path)), NativeName::fromText(fileName(path))};
}

} // namespace

CopyOutcome copyEntry(const Folder &from, const NativeName &name, EntryKind kind, bool followLink,
                      const Folder &to, const NativeName &target, TargetRule rule,
                      const NameCandidate &candidate, const CopyProgress &progress,
                      const KeepEntry &keep, bool hash)
{
    // A folder that is not there is told before the source is looked at.
    if (!from.valid() || !to.valid())
        return failed(failure(ErrorKind::NotFound));
    // A kind given by the caller is taken as it stands, without asking the system.
    if (kind == EntryKind::Unknown) {
        SystemResult error;
        kind = from.kindOf(name, followLink, &error);
        if (!error.ok())
            return failed(error);
    }
    switch (kind) {
    case EntryKind::File:
        return filecopy::copyRegularEntry(from, name, followLink, to, target, rule, candidate,
                                          progress, keep, hash);
    // A followed link goes on as a regular file whatever it points to, so a link to a folder does
    // not reach the Folder case below.
    case EntryKind::Link:
        return followLink ? filecopy::copyRegularEntry(from, name, true, to, target, rule,
                                                       candidate, progress, keep, hash)
                          : filecopy::copyLinkEntry(from, name, to, target, rule, candidate, keep);
    case EntryKind::Fifo:
        return filecopy::copyFifoEntry(from, name, followLink, to, target, rule, candidate, keep);
    case EntryKind::Folder:
        return failed(failure(ErrorKind::IsFolder));
    // Also catches a kind that is still Unknown after kindOf succeeded.
    default:
        return failed(failure(ErrorKind::Unsupported));
    }
}

CopyOutcome copyFile(const QString &source, const QString &target, bool failIfExists,
                     const CopyProgress &progress)
{
    const OpenedPlace from = openPlace(source);
    const OpenedPlace to = openPlace(target);
    // Passing File skips kindOf, so a folder or device at the source is left for copyRegularEntry
    // to refuse. The rule is never Numbered here, which is why an empty candidate will do.
    return copyEntry(from.folder, from.name, EntryKind::File, true, to.folder, to.name,
                     failIfExists ? TargetRule::FailIfExists : TargetRule::Replace, {}, progress);
}

CopyOutcome copySymlink(const QString &source, const QString &target, bool failIfExists)
{
    const OpenedPlace from = openPlace(source);
    const OpenedPlace to = openPlace(target);
    return copyEntry(from.folder, from.name, EntryKind::Link, false, to.folder, to.name,
                     failIfExists ? TargetRule::FailIfExists : TargetRule::Replace);
}

} // namespace platform
