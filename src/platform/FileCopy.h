#pragma once

#include "platform/ContentHash.h"
#include "platform/Folder.h"
#include "platform/NativeName.h"
#include "platform/SystemResult.h"

#include <QString>
#include <QtGlobal>

#include <QStringList>

#include <functional>
#include <memory>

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
    SameFile,     // the target is the source itself, under whatever name
    Kept,         // Replace found an entry that `keep` protects
    Failed,       // see error
};

struct CopyOutcome {
    CopyStatus status = CopyStatus::Done;
    SystemResult error; // why, for Failed and TargetExists; else ok()
    // Done: the source as it was when its copy began, and the name the copy
    // got. sourceChanged tells that the source was written to while it was
    // copied, so the copy may not hold what the source holds now.
    FileStamp source;
    NativeName written;
    bool sourceChanged = false;
    // Done: the identity of the copy, and of the entry it replaced (invalid
    // when it replaced nothing).
    FileId target;
    FileId replaced;
    // Done: an access rule or an extended attribute of the source that the
    // target's file system could not hold, or (as root) an owner it refused;
    // the copy grants no more than the source did, but it does not carry
    // everything the source has.
    bool attributesLost = false;
    // Done: the system's reason when the target took none of the source's
    // attributes (a file system or a share that refuses them; Windows), so
    // that the copy is there without them; else ok().
    SystemResult attributesError;
    // Done, when the copy was asked to hash: the hash of exactly the bytes
    // written, taken as the source was read (not for links and pipes).
    ContentHash hash;

    bool done() const { return status == CopyStatus::Done; }
};

// What happens to an entry that has the target's name.
enum class TargetRule {
    Replace,      // replaced (copyFile's rules for a read-only file or a folder apply)
    FailIfExists, // the copy is refused with TargetExists
    Numbered,     // the first free of candidate(0), candidate(1), ... is taken
};

// The names a numbered copy tries in turn; candidate(0) is the target itself.
using NameCandidate = std::function<NativeName(quint64 n)>;

// Whether an entry found under the target's name, known by its identity,
// must not be replaced (a copy the caller made earlier).
using KeepEntry = std::function<bool(const FileId &existing)>;

// Copies the entry `name` of the folder `from` into the folder `to` under
// the name `target`:
// - a regular file (a link at `name` followed with `followLink`) as copyFile
//   describes; a sparse file stays sparse;
// - a symbolic link (kind Link) as the link itself, as copySymlink does;
// - a named pipe as a new named pipe (it is never opened);
// - a socket or a device fails with Unsupported and is never opened.
// `kind` is what the listing told; Unknown asks the system first.
// With TargetRule::Replace an entry that `keep` protects is never replaced:
// the copy ends with Kept.
// With TargetRule::Numbered a name is free when nothing is there; a folder
// there fails the copy with IsFolder, and a name taken meanwhile makes the
// copy go on to the next candidate, never replacing anything.
// With `hash`, a regular file's data is hashed on its way (CopyOutcome::hash);
// the data then passes through this process, so no reflink is made.
CopyOutcome copyEntry(const Folder &from, const NativeName &name, EntryKind kind, bool followLink,
                      const Folder &to, const NativeName &target, TargetRule rule,
                      const NameCandidate &candidate = {}, const CopyProgress &progress = {},
                      const KeepEntry &keep = {}, bool hash = false);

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
// replaced, except one the user may not write (refused with AccessDenied, as
// the system refuses a read-only file) or a folder (IsFolder); where the file
// system has unnamed files, such a refusal comes once the data is copied,
// which saves a look-up per file in the common case of a new target. Only regular
// files are copied; other kinds of source fail with Unsupported, a folder
// with IsFolder.
//
// An empty `progress` copies without reports.
CopyOutcome copyFile(const QString &source, const QString &target, bool failIfExists,
                     const CopyProgress &progress = {});

// Copies the symbolic link `source` itself (never what it points to) to
// `target`, with the link's modification time, under the same rules for an
// existing target as copyFile.
CopyOutcome copySymlink(const QString &source, const QString &target, bool failIfExists);

// Makes the copies a run wrote durable, so that copied data is on the disk
// before its source is deleted, without holding up the caller. The run notes
// every folder it writes into; one open folder of each file system is kept,
// so the file systems written are the ones written out, wherever a link or
// a mount led the run, and no path is looked up again at the end. Where
// writing out a whole file system does not reach its device (FUSE, whose
// daemon keeps its writes in the kernel's cache of its device or image
// file; SMB), each file and folder written is synced by its name in the
// folder kept open, and after FUSE every file system of the machine. The
// writing runs on its own once started, and the caller polls it while it
// keeps its windows alive. Dropping it before it finishes leaves it to
// finish unobserved.
class DurableWrite {
public:
    DurableWrite();
    ~DurableWrite();
    DurableWrite(const DurableWrite &) = delete;
    DurableWrite &operator=(const DurableWrite &) = delete;

    // Notes that the run wrote into `folder`, shown as `path` in messages:
    // the entry `name`, or the folder itself when `name` is empty.
    void add(const Folder &folder, const QString &path, const NativeName &name = {});
    bool empty() const;
    // Starts writing out every file system noted.
    void start();
    // Waits at most `ms` milliseconds; true once every one is written out.
    bool wait(int ms);
    // After wait() returned true: a folder of the first file system that
    // failed, and why.
    QString failedFolder() const;
    SystemResult result() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace platform
