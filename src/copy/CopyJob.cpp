// The copy engine: the run over sources and destinations, the copy of one
// file under the overwrite mode, and the copy of a folder tree.
#include "copy/CopyJob.h"

#include "copy/CopyHost.h"
#include "copy/CopyTexts.h"
#include "copy/NumberedName.h"
#include "copy/PairRules.h"
#include "copy/SpaceCheck.h"
#include "platform/FileCopy.h"
#include "platform/FileSystem.h"
#include "platform/FolderListing.h"
#include "platform/PlatformError.h"

#include <utility>

using platform::EntryKind;
using platform::ErrorKind;
using platform::Folder;
using platform::NativeName;

QString targetOf(const QString &source, const QString &destination)
{
    return platform::joinPath(destination, platform::entryName(source));
}

namespace {

// Whether the system refuses to say what is at `path` (a folder on the way
// that this user may not search), as opposed to nothing being there. Such a
// source is tried as a file, so that it fails with a message instead of
// being skipped as gone.
bool hiddenSource(const QString &path)
{
    platform::SystemResult error;
    const Folder folder = Folder::open(platform::parentFolder(path), &error);
    if (folder.valid())
        folder.kindOf(NativeName::fromText(platform::fileName(path)), true, &error);
    return !error.ok() && error.kind != ErrorKind::NotFound && error.kind != ErrorKind::NotFolder;
}

// Whether the run copies the source at `path` as one file.
bool copiedAsFile(const QString &path)
{
    return platform::fileExists(path) || (!platform::directoryExists(path) && hiddenSource(path));
}

} // namespace

qint64 countRunFiles(const CopyPlan &plan)
{
    qint64 files = 0;
    for (qsizetype i = 0; i < plan.rows.size(); ++i) {
        if (!plan.takesPart.value(i))
            continue;
        const QString &path = plan.rows.at(i);
        // A root is refused, so its files are never counted.
        if (copiedAsFile(path))
            ++files;
        else if (platform::directoryExists(path) && !platform::entryName(path).isEmpty())
            files += platform::countFiles(path);
    }
    return files * plan.destinations.size();
}

// An entry of an open folder, with the folder's path for messages.
struct CopyJob::Place {
    const Folder &folder;
    const QString &folderPath;
    NativeName name;

    QString path() const { return platform::joinPath(folderPath, name.text()); }
};

namespace {

// Why a target folder could not be made that leaves its files to fail one by
// one, each with its own message; any other reason (a name too long or
// refused) ends the run.
bool leavesFilesToFail(ErrorKind kind)
{
    return kind == ErrorKind::AccessDenied || kind == ErrorKind::ReadOnlyFileSystem ||
           kind == ErrorKind::Exists || kind == ErrorKind::NotFolder || kind == ErrorKind::NoSpace;
}

platform::TargetRule ruleOf(OverwriteMode mode)
{
    return mode == OverwriteMode::Ask         ? platform::TargetRule::FailIfExists
           : mode == OverwriteMode::Overwrite ? platform::TargetRule::Replace
                                              : platform::TargetRule::Numbered;
}

// The bytes that copies of the regular files at every depth below `folder`
// write.
qint64 bytesBelow(const Folder &folder)
{
    qint64 bytes = 0;
    for (const platform::FolderEntry &entry : folder.list()) {
        if (entry.kind == EntryKind::Folder) {
            const Folder sub = folder.openChild(entry.name, false);
            if (sub.valid())
                bytes += bytesBelow(sub);
        } else {
            bytes += qMax<qint64>(0, folder.copiedBytesOf(entry.name));
        }
    }
    return bytes;
}

qint64 bytesOf(const QString &path)
{
    if (platform::fileExists(path))
        return qMax<qint64>(0, platform::copiedBytes(path));
    const Folder folder = Folder::open(path);
    return folder.valid() ? bytesBelow(folder) : 0;
}

} // namespace

CopyJob::CopyJob(const CopyPlan &plan, CopyHost &host)
    : m_plan(plan), m_host(host), m_mode(plan.mode), m_startMode(plan.mode)
{
}

CopyJob::~CopyJob() = default;

CopyResult CopyJob::run()
{
    CopyResult result;
    const qsizetype rows = m_plan.rows.size();
    result.IsNoCopyed = QList<bool>(rows, false);
    if (m_plan.move) {
        m_moved.rows.resize(size_t(rows));
        m_moved.destinations = int(m_plan.destinations.size());
    }
    const auto markFrom = [&](qsizetype first) {
        for (qsizetype k = first; k < rows; ++k)
            result.IsNoCopyed[k] = true;
    };

    if (!enoughSpace()) {
        result.cancelled = true;
        markFrom(0);
        result.mode = m_mode;
        return result;
    }

    try {
        for (qsizetype i = 0; i < rows; ++i) {
            if (!m_plan.takesPart.value(i))
                continue;
            const QString &source = m_plan.rows.at(i);
            m_row = i;
            for (m_destination = 0; m_destination < m_plan.destinations.size(); ++m_destination) {
                const QString &destination = m_plan.destinations.at(m_destination);
                if (refusedPair(source, destination)) {
                    result.IsNoCopyed[i] = true;
                } else if (destinationStopped()) {
                    // Counted, not tried: the files of the source here.
                    const qint64 files = copiedAsFile(source) ? 1 : platform::countFiles(source);
                    m_stops.notCopied(m_destination, files);
                    for (qint64 k = 0; k < files; ++k)
                        m_host.stepDone();
                    m_host.keepGoing();
                    if (files > 0 || platform::directoryExists(source))
                        result.IsNoCopyed[i] = true;
                } else if (copiedAsFile(source)) {
                    const QString sourceFolder = platform::parentFolder(source);
                    const Folder from = Folder::open(sourceFolder);
                    const Folder to = openDestination(destination);
                    // The target keeps the source's name (targetOf).
                    const NativeName name = NativeName::fromText(platform::fileName(source));
                    MovedFolder *record = m_plan.move ? &m_moved.rows[size_t(i)] : nullptr;
                    if (!copyOne({from, sourceFolder, name}, EntryKind::Unknown, true,
                                 {to, destination, name}, record))
                        result.IsNoCopyed[i] = true;
                    m_host.stepDone();
                    m_host.keepGoing();
                } else if (platform::directoryExists(source)) {
                    const Folder to = openDestination(destination);
                    IsCopyDirectory_Failed = false;
                    CopyDirectory(source, to, destination, i);
                    if (IsCopyDirectory_Failed)
                        result.IsNoCopyed[i] = true;
                }
                // A source gone since it was registered is skipped silently.
                if (m_host.cancelRequested())
                    break;
            }
            if (m_host.cancelRequested()) {
                markFrom(i);
                result.cancelled = true;
                break;
            }
        }
    } catch (const platform::PlatformError &error) {
        result.error = error;
    }

    for (const QString &text : m_stops.messages(m_plan.destinations))
        m_host.showMessage(text);
    // A source whose copy a later source of the run replaced (at the user's
    // word) is no longer copied completely.
    for (const qsizetype row : m_ledger.replacedRows())
        result.IsNoCopyed[row] = true;
    bool anyCopied = false;
    for (qsizetype i = 0; i < rows; ++i)
        anyCopied = anyCopied || (m_plan.takesPart.value(i) && !result.IsNoCopyed.at(i));
    if (m_plan.move && !result.cancelled && !result.error && anyCopied && !makeDurable()) {
        // Nothing may be deleted whose copy is not known to be on the disk.
        result.cancelled = m_host.cancelRequested();
        markFrom(0);
    }
    result.mode = m_mode;
    result.moved = std::move(m_moved);
    return result;
}

Folder CopyJob::openDestination(const QString &destination)
{
    // A destination that is gone is not made anew: it may be a removed
    // drive's mount point. The run ends with the system's text.
    platform::SystemResult error;
    Folder folder = Folder::open(destination, &error);
    if (!folder.valid())
        throw platform::PlatformError(error, destination);
    m_stops.opened(m_destination, folder.id());
    return folder;
}

bool CopyJob::enoughSpace()
{
    SpaceCheck check;
    for (const QString &destination : std::as_const(m_plan.destinations))
        check.addDestination(destination, platform::fileIdOf(destination),
                             platform::spaceOf(destination));
    for (qsizetype i = 0; i < m_plan.rows.size(); ++i) {
        if (!m_plan.takesPart.value(i))
            continue;
        const platform::FileId id = platform::fileIdOf(m_plan.rows.at(i));
        if (check.newSource(id))
            check.addSource(id, platform::spaceOf(m_plan.rows.at(i)));
    }
    // Only when the sources might not fit are they summed.
    if (!check.mayNotFit())
        return true;
    qint64 bytes = 0;
    for (qsizetype i = 0; i < m_plan.rows.size(); ++i) {
        if (m_plan.takesPart.value(i) && !platform::entryName(m_plan.rows.at(i)).isEmpty())
            bytes += bytesOf(m_plan.rows.at(i));
    }
    for (const SpaceCheck::Shortfall &volume : check.shortfalls(bytes)) {
        if (!m_host.askGoOn(CopyTexts::notEnoughSpace(volume.destinations, volume.bytes)))
            return false;
    }
    return true;
}

bool CopyJob::destinationStopped() const
{
    return m_stops.stopped(m_destination);
}

void CopyJob::stopDestination(const platform::SystemResult &why)
{
    m_stops.stop(m_destination, why);
}

void CopyJob::refuseFolder(const QString &targetPath, const platform::SystemResult &why)
{
    if (!m_refusal)
        m_refusal = Refusal{targetPath, why, 0};
}

void CopyJob::tellRefusal(const QString &targetPath)
{
    if (!m_refusal || m_refusal->folder != targetPath)
        return;
    const Refusal refusal = *std::exchange(m_refusal, std::nullopt);
    m_host.showMessage(
        CopyTexts::folderRefused(refusal.folder, refusal.why.errorText, refusal.files));
}

bool CopyJob::failedAt(const platform::CopyOutcome &outcome, const Place &target)
{
    if (outcome.status != platform::CopyStatus::Failed || m_destination < 0)
        return false;
    FailureFacts facts;
    facts.kind = outcome.error.kind;
    const bool stopsAnyway =
        facts.kind == ErrorKind::NoSpace || facts.kind == ErrorKind::ReadOnlyFileSystem;
    facts.destinationGone =
        !stopsAnyway && m_stops.gone(m_destination, m_plan.destinations.at(m_destination));
    if (!stopsAnyway && !facts.destinationGone && facts.kind == ErrorKind::AccessDenied) {
        facts.folderRefuses = target.folder.valid() && !target.folder.canWriteInto();
        facts.folderIsDestination =
            facts.folderRefuses && m_stops.isDestination(m_destination, target.folder);
    }
    switch (failureReach(facts)) {
    case FailureReach::File:
        return false;
    case FailureReach::Folder:
        refuseFolder(target.folderPath, outcome.error);
        ++m_refusal->files;
        return true;
    case FailureReach::Destination:
        break;
    }
    stopDestination(outcome.error);
    m_stops.notCopied(m_destination);
    return true;
}

bool CopyJob::refusedPair(const QString &source, const QString &destination)
{
    switch (pairRefusal(source, destination)) {
    case PairRefusal::None:
        return false;
    case PairRefusal::RootWithoutName:
        m_host.showMessage(CopyTexts::rootWithoutName(source));
        break;
    case PairRefusal::SameFolder:
        m_host.showMessage(CopyTexts::sameFolder(source));
        break;
    case PairRefusal::InsideSource:
        m_host.showMessage(CopyTexts::destinationInsideSource(source, destination));
        break;
    }
    return true;
}

bool CopyJob::CopyOneFile(const QString &Source, const QString &Target)
{
    const QString sourceFolder = platform::parentFolder(Source);
    const QString targetFolder = platform::parentFolder(Target);
    const Folder from = Folder::open(sourceFolder);
    const Folder to = Folder::open(targetFolder);
    return copyOne({from, sourceFolder, NativeName::fromText(platform::fileName(Source))},
                   EntryKind::Unknown, true,
                   {to, targetFolder, NativeName::fromText(platform::fileName(Target))}, nullptr);
}

bool CopyJob::copied(const platform::CopyOutcome &outcome, const Place &source, const Place &target,
                     MovedFolder *record)
{
    const QString place = m_ledger.noteCopy(outcome, target.folder, m_row);
    if (record) {
        m_moved.noteWritten(outcome.target, target.folder.id().device,
                            m_ledger.rulesOf(target.folder), place);
        // A copy without all of the source's access rules and attributes is
        // no complete copy: a move keeps the source.
        if (!outcome.attributesLost)
            record->addFile(source.name, outcome.source);
        m_durable.add(target.folder, target.folderPath, outcome.written);
    }
    return true;
}

bool CopyJob::copyOne(const Place &source, EntryKind kind, bool followLink, const Place &target,
                      MovedFolder *record)
{
    if (m_host.cancelRequested())
        return false;
    if (destinationStopped()) {
        m_stops.notCopied(m_destination);
        return false;
    }
    if (m_refusal) {
        ++m_refusal->files;
        return false;
    }
    m_host.fileStarted(source.name.text());
    if (m_mode == OverwriteMode::None) {
        // No option chosen: no name to copy to.
        m_host.showMessage(CopyTexts::failure(source.path(), target.folderPath));
        return false;
    }

    const platform::KeepEntry ownCopies = [this](const platform::FileId &id) {
        return m_ledger.wrote(id);
    };
    const auto copy = [&](platform::TargetRule rule, bool report, const platform::KeepEntry &keep) {
        m_previousBytes = 0;
        const platform::NameCandidate candidate = [&](quint64 n) {
            return numberedCandidate(target.name, n);
        };
        return platform::copyEntry(source.folder, source.name, kind, followLink, target.folder,
                                   target.name, rule, candidate,
                                   report
                                       ? platform::CopyProgress([this](qint64 total, qint64 done) {
                                             return CopyProgress(total, done);
                                         })
                                       : platform::CopyProgress(),
                                   keep);
    };

    // A target this run has written is never replaced without a word: in
    // the ask mode the question comes even after the Cancel answer; in the
    // overwrite mode the later source is left out.
    platform::CopyOutcome first;
    // (The copy itself keeps what it knows by identity.)
    if (m_mode == OverwriteMode::Overwrite && m_ledger.knowsPlaces() &&
        m_ledger.rowAt(target.folder, target.name) >= 0)
        first.status = platform::CopyStatus::Kept;
    else
        first = copy(ruleOf(m_mode), true, ownCopies);
    if (first.done())
        return copied(first, source, target, record);
    if (first.status == platform::CopyStatus::SameFile) {
        m_host.showMessage(CopyTexts::sameFolder(source.path()));
        return false;
    }
    if (first.status == platform::CopyStatus::Kept) {
        if (m_startMode != OverwriteMode::Ask) {
            m_host.showMessage(CopyTexts::sameNameInRun(source.path(), target.path()));
            return false;
        }
    } else {
        if (m_host.cancelRequested())
            return true; // the run's cancel accounts for the row
        // A destination that fails as a whole is told once, at the end.
        if (failedAt(first, target))
            return false;
        // The question is about a target that is there: a copy that failed
        // for any other reason (a source that cannot be read, a name the
        // target's file system refuses) is a failure in every mode.
        if (m_mode != OverwriteMode::Ask || first.status != platform::CopyStatus::TargetExists) {
            m_host.showMessage(CopyTexts::failure(source.path(), target.folderPath));
            return false;
        }
    }

    // After No to All every target that is there is kept without a word.
    if (m_keepExisting)
        return false;
    const CopyHost::Answer answer =
        m_host.askOverwrite(CopyTexts::overwriteQuestion(target.folderPath, source.name.text()));
    if (answer == CopyHost::Answer::NoToAll)
        m_keepExisting = true;
    if (answer == CopyHost::Answer::No || answer == CopyHost::Answer::NoToAll)
        return false;
    // The run's own copy that the replace replaces, told before it is gone.
    const qsizetype replacedRow = m_ledger.rowAt(target.folder, target.name);
    const platform::CopyOutcome second = copy(platform::TargetRule::Replace, false, {});
    if (answer == CopyHost::Answer::Cancel && m_mode != OverwriteMode::Overwrite) {
        m_mode = OverwriteMode::Overwrite;
        m_host.modeChanged(m_mode);
    }
    if (second.done()) {
        if (replacedRow >= 0)
            m_ledger.noteReplaced(replacedRow);
        return copied(second, source, target, record);
    }
    if (second.status == platform::CopyStatus::SameFile)
        m_host.showMessage(CopyTexts::sameFolder(source.path()));
    else if (!failedAt(second, target))
        m_host.showMessage(CopyTexts::failure(source.path(), target.folderPath));
    return false;
}

bool CopyJob::CopyProgress(qint64 TotalFileSize, qint64 TotalBytesTransferred)
{
    m_host.bytesCopied(TotalFileSize, TotalBytesTransferred);
    // The screen only has to keep up at its own rate, but a file that takes
    // more than one report gets a turn at once after its first chunk, so a
    // Cancel pressed meanwhile stops it rather than the next file.
    const bool firstChunk =
        m_previousBytes == 0 && TotalBytesTransferred > 0 && TotalBytesTransferred < TotalFileSize;
    m_previousBytes = TotalBytesTransferred;
    return m_host.keepGoing(firstChunk);
}

void CopyJob::CopyDirectory(const QString &source, const Folder &destination,
                            const QString &destinationPath, qsizetype row)
{
    const NativeName name = NativeName::fromText(platform::entryName(source));
    MovedFolder *record = m_plan.move ? &m_moved.rows[size_t(row)].folder(name) : nullptr;
    const QString target = targetOf(source, destinationPath);
    platform::SystemResult error;
    const Folder from = Folder::open(source, &error);
    if (!from.valid()) {
        unreadable(source, platform::parentFolder(target), error);
        return;
    }
    m_treeTarget = {};
    copyFolder(from, source, destination, NativeName::fromText(platform::fileName(target)), target,
               record);
    // The folder that was to hold the tree refused it.
    if (m_refusal)
        tellRefusal(m_refusal->folder);
}

void CopyJob::unreadable(const QString &sourcePath, const QString &targetFolder,
                         const platform::SystemResult &why)
{
    // Nothing (more) of the folder is copied. A folder this user may not
    // read, or one gone meanwhile, is passed over silently; any other
    // failure is told with the system's reason.
    IsCopyDirectory_Failed = true;
    if (why.kind != ErrorKind::AccessDenied && why.kind != ErrorKind::NotFound &&
        !destinationStopped() && !m_refusal)
        m_host.showMessage(CopyTexts::failure(sourcePath, targetFolder, why.errorText));
}

void CopyJob::copyFolder(const Folder &source, const QString &sourcePath,
                         const Folder &targetParent, const NativeName &targetName,
                         const QString &targetPath, MovedFolder *record)
{
    copyFolderContent(source, sourcePath, targetParent, targetName, targetPath, record);
    // A folder that refused this user is told once its whole tree is passed.
    tellRefusal(targetPath);
}

void CopyJob::copyFolderContent(const Folder &source, const QString &sourcePath,
                                const Folder &targetParent, const NativeName &targetName,
                                const QString &targetPath, MovedFolder *record)
{
    // 1. Use the target folder that is there, or make it: private until its
    // content is in, then with the source folder's permission bits (a
    // read-only folder would refuse its own files).
    // Once its destination is stopped, or a folder above refused this user,
    // a tree is only walked to count what is not copied there.
    platform::SystemResult error;
    Folder target;
    bool created = false;
    if (targetParent.valid() && !destinationStopped() && !m_refusal) {
        target = targetParent.openTargetChild(targetName, &error);
        bool making = false;
        if (!target.valid() && error.kind == ErrorKind::NotFound) {
            making = true;
            target = targetParent.createChild(targetName, &error);
            created = target.valid();
            if (created && record) {
                // The new folder's entry is in its parent.
                m_durable.add(targetParent, platform::parentFolder(targetPath));
                m_durable.add(target, targetPath);
            }
        }
        if (error.kind == ErrorKind::UntrustedLink) {
            // Another user's link where the folder should be is not
            // followed: nothing of the folder is copied.
            m_host.showMessage(CopyTexts::failure(sourcePath, platform::parentFolder(targetPath)));
            IsCopyDirectory_Failed = true;
            return;
        }
        if (!target.valid() &&
            (error.kind == ErrorKind::NoSpace || error.kind == ErrorKind::ReadOnlyFileSystem)) {
            stopDestination(error);
        } else if (!target.valid() && error.kind == ErrorKind::AccessDenied) {
            // Refused by the folder that was to hold it, or by the folder
            // itself; the destination refusing stops the destination.
            if (making || !targetParent.canWriteInto()) {
                if (m_stops.isDestination(m_destination, targetParent))
                    stopDestination(error);
                else
                    refuseFolder(platform::parentFolder(targetPath), error);
            } else {
                refuseFolder(targetPath, error);
            }
        } else if (!target.valid() && !leavesFilesToFail(error.kind)) {
            throw platform::PlatformError(error, targetPath);
        }
    }
    if (!target.valid())
        IsCopyDirectory_Failed = true;
    struct TakeMode {
        const Folder &target, &source;
        bool pending;
        MovedFolder *record;
        ~TakeMode()
        {
            bool lost = false;
            if (pending)
                target.takePermissionsOf(source, &lost);
            if (lost && record)
                record->keepFolder();
        }
    } takeMode{target, source, created, record};
    if (target.valid()) {
        if (!m_treeTarget.valid)
            m_treeTarget = target.id();
        if (platform::sameFolder(target, source)) {
            // The folder itself under another path: never copied onto itself.
            m_host.showMessage(CopyTexts::sameFolder(sourcePath));
            IsCopyDirectory_Failed = true;
            return;
        }
    }

    // 3. The files are listed whole before the first is copied, the
    // subfolders once the files are in, so that a folder made meanwhile is
    // copied too.
    platform::SystemResult listing;
    const QList<platform::FolderEntry> files = source.list(&listing);
    if (!listing.ok()) {
        unreadable(sourcePath, platform::parentFolder(targetPath), listing);
        return;
    }
    bool anyFile = false;
    for (const platform::FolderEntry &entry : files) {
        if (entry.kind == EntryKind::Folder)
            continue;
        anyFile = true;
        // 4.
        if (!copyOne({source, sourcePath, entry.name}, entry.kind, false,
                     {target, targetPath, entry.name}, record))
            IsCopyDirectory_Failed = true;
        m_host.stepDone();
        m_host.keepGoing();
        if (m_host.cancelRequested())
            return;
    }
    // A folder that could not be made and has no file to tell it.
    if (!target.valid() && targetParent.valid() && !anyFile && !destinationStopped() && !m_refusal)
        m_host.showMessage(CopyTexts::failure(sourcePath, platform::parentFolder(targetPath)));

    // 5, 6.
    const QList<platform::FolderEntry> folders = source.list(&listing);
    if (!listing.ok()) {
        unreadable(sourcePath, platform::parentFolder(targetPath), listing);
        return;
    }
    for (const platform::FolderEntry &entry : folders) {
        if (entry.kind != EntryKind::Folder)
            continue;
        if (m_host.cancelRequested())
            return;
        const QString path = platform::joinPath(sourcePath, entry.name.text());
        const Folder sub = source.openChild(entry.name, false, &error);
        if (!sub.valid()) {
            unreadable(path, targetPath, error);
            continue;
        }
        // The walk never enters the folder it is writing into.
        if (sub.id() == m_treeTarget) {
            IsCopyDirectory_Failed = true;
            continue;
        }
        copyFolder(sub, path, target, entry.name, platform::joinPath(targetPath, entry.name.text()),
                   record ? &record->folder(entry.name) : nullptr);
    }
}

bool CopyJob::makeDurable()
{
    if (m_durable.empty())
        return true;
    m_host.waitingForDisk();
    platform::DurableWrite &write = m_durable;
    write.start();
    // One turn at once, so that the label is seen and Cancel can answer it.
    if (!m_host.keepGoing(true))
        return false;
    while (!write.wait(15)) {
        if (!m_host.keepGoing(true))
            return false;
    }
    const platform::SystemResult result = write.result();
    if (result.ok())
        return true;
    m_host.showError(CopyTexts::notDurable(write.failedFolder(), result.errorText));
    return false;
}
