// The copy engine: the run over sources and destinations, the copy of one
// file under the overwrite mode, and the copy of a folder tree.
#include "copy/CopyJob.h"

#include "copy/CopyHost.h"
#include "copy/CopyTexts.h"
#include "copy/NumberedName.h"
#include "platform/FileCopy.h"
#include "platform/FileSystem.h"
#include "platform/FolderListing.h"
#include "platform/PlatformError.h"

using platform::EntryKind;
using platform::ErrorKind;
using platform::Folder;
using platform::NativeName;

QString targetOf(const QString &source, const QString &destination)
{
    return platform::joinPath(destination, platform::fileName(source));
}

qint64 countRunFiles(const CopyPlan &plan)
{
    qint64 files = 0;
    for (qsizetype i = 0; i < plan.rows.size(); ++i) {
        if (!plan.takesPart.value(i))
            continue;
        const QString &path = plan.rows.at(i);
        if (platform::fileExists(path))
            ++files;
        else if (platform::directoryExists(path))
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

platform::TargetRule ruleOf(int mode)
{
    return mode == 0   ? platform::TargetRule::FailIfExists
           : mode == 1 ? platform::TargetRule::Replace
                       : platform::TargetRule::Numbered;
}

// Whether the folder `inner` lies inside the folder whose identity is
// `outer`, by the identity of each of its ancestors.
bool liesInside(const QString &inner, const platform::FileId &outer)
{
    Folder folder = Folder::open(inner);
    const NativeName up = NativeName::fromText(QStringLiteral(".."));
    while (folder.valid()) {
        Folder parent = folder.openChild(up, true);
        if (!parent.valid() || parent.id() == folder.id())
            return false; // the root
        if (parent.id() == outer)
            return true;
        folder = std::move(parent);
    }
    return false;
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

    try {
        for (qsizetype i = 0; i < rows; ++i) {
            if (!m_plan.takesPart.value(i))
                continue;
            const QString &source = m_plan.rows.at(i);
            m_row = i;
            for (const QString &destination : std::as_const(m_plan.destinations)) {
                if (refusedPair(source, destination)) {
                    result.IsNoCopyed[i] = true;
                } else if (platform::fileExists(source)) {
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
                    copyTree(source, to, destination, i);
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
        result.errorText = error.message();
    }

    // A source whose copy a later source of the run replaced (at the user's
    // word) is no longer copied completely.
    for (const qsizetype row : std::as_const(m_replacedRows))
        result.IsNoCopyed[row] = true;
    bool anyCopied = false;
    for (qsizetype i = 0; i < rows; ++i)
        anyCopied = anyCopied || (m_plan.takesPart.value(i) && !result.IsNoCopyed.at(i));
    if (m_plan.move && !result.cancelled && result.errorText.isEmpty() && anyCopied &&
        !makeDurable()) {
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
        throw platform::PlatformError::fromErrno(error.error, destination);
    return folder;
}

bool CopyJob::refusedPair(const QString &source, const QString &destination)
{
    const QString sourceFolder = platform::parentFolder(source);
    // The same folder by its text, or by identity under another path (a
    // link, a mount, another letter case).
    const platform::FileId target = platform::fileIdOf(destination);
    if (sourceFolder == destination || source == destination ||
        target == platform::fileIdOf(sourceFolder) || target == platform::fileIdOf(source)) {
        m_host.showMessage(CopyTexts::sameFolder(source));
        return true;
    }
    if (platform::directoryExists(source) && liesInside(destination, platform::fileIdOf(source))) {
        m_host.showMessage(CopyTexts::destinationInsideSource(source, destination));
        return true;
    }
    return false;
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

bool CopyJob::copyOne(const Place &source, EntryKind kind, bool followLink, const Place &target,
                      MovedFolder *record)
{
    if (m_host.cancelRequested())
        return false;
    m_host.fileStarted(source.name.text());
    if (m_mode < 0 || m_mode > 2) {
        // No option chosen: no name to copy to.
        m_host.showMessage(CopyTexts::failure(source.path(), target.folderPath));
        return false;
    }

    const auto copy = [&](platform::TargetRule rule, bool report) {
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
                                       : platform::CopyProgress());
    };
    const auto copied = [&](const platform::CopyOutcome &outcome) {
        const auto key = std::make_pair(target.folder.id(), outcome.written);
        const auto earlier = m_written.constFind(key);
        if (earlier != m_written.cend() && *earlier != m_row)
            m_replacedRows.insert(*earlier);
        m_written.insert(key, m_row);
        // A copy without all of the source's access rules and attributes
        // is no complete copy: a move keeps the source.
        if (record && !outcome.attributesLost)
            record->addFile(source.name, outcome.source);
        return true;
    };

    // A target this run has written is never replaced without a word: in
    // the ask mode the question comes even after the Cancel answer; in the
    // overwrite mode the later source is left out.
    const bool writtenThisRun = m_written.contains({target.folder.id(), target.name});
    platform::CopyOutcome first;
    if (writtenThisRun && m_mode == 1) {
        if (m_startMode != 0) {
            m_host.showMessage(CopyTexts::sameNameInRun(source.path(), target.path()));
            return false;
        }
        first.status = platform::CopyStatus::TargetExists;
    } else {
        first = copy(ruleOf(m_mode), true);
    }
    if (first.done())
        return copied(first);
    if (first.status == platform::CopyStatus::SameFile) {
        m_host.showMessage(CopyTexts::sameFolder(source.path()));
        return false;
    }
    if (m_host.cancelRequested())
        return true; // the run's cancel accounts for the row
    if (m_mode != 0 && !(writtenThisRun && m_mode == 1)) {
        m_host.showMessage(CopyTexts::failure(source.path(), target.folderPath));
        return false;
    }

    const CopyHost::Answer answer =
        m_host.askOverwrite(CopyTexts::overwriteQuestion(target.folderPath, source.name.text()));
    if (answer == CopyHost::Answer::No)
        return false;
    const platform::CopyOutcome second = copy(platform::TargetRule::Replace, false);
    if (answer == CopyHost::Answer::Cancel && m_mode != 1) {
        m_mode = 1;
        m_host.modeChanged(1);
    }
    if (second.done())
        return copied(second);
    if (second.status == platform::CopyStatus::SameFile)
        m_host.showMessage(CopyTexts::sameFolder(source.path()));
    else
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

void CopyJob::CopyDirectory(const QString &Source, const QString &Target)
{
    const QString targetFolder = platform::parentFolder(Target);
    platform::SystemResult error;
    const Folder to = Folder::open(targetFolder, &error);
    if (!to.valid() && !leavesFilesToFail(error.kind))
        throw platform::PlatformError::fromErrno(error.error, targetFolder);
    copyTreeInto(Source, to, Target, nullptr);
}

void CopyJob::copyTree(const QString &source, const Folder &destination,
                       const QString &destinationPath, qsizetype row)
{
    const NativeName name = NativeName::fromText(platform::fileName(source));
    MovedFolder *record = m_plan.move ? &m_moved.rows[size_t(row)].folder(name) : nullptr;
    copyTreeInto(source, destination, targetOf(source, destinationPath), record);
}

void CopyJob::copyTreeInto(const QString &source, const Folder &targetParent, const QString &target,
                           MovedFolder *record)
{
    const Folder from = Folder::open(source);
    if (!from.valid()) {
        // A folder the system refuses to read: nothing of it is copied.
        IsCopyDirectory_Failed = true;
        return;
    }
    m_treeTarget = {};
    copyFolder(from, source, targetParent, NativeName::fromText(platform::fileName(target)), target,
               record);
}

void CopyJob::copyFolder(const Folder &source, const QString &sourcePath,
                         const Folder &targetParent, const NativeName &targetName,
                         const QString &targetPath, MovedFolder *record)
{
    // 1. Use the target folder that is there, or make it: private until its
    // content is in, then with the source folder's permission bits (a
    // read-only folder would refuse its own files).
    platform::SystemResult error;
    Folder target;
    bool created = false;
    if (targetParent.valid()) {
        target = targetParent.openChild(targetName, true, &error);
        if (!target.valid() && error.kind == ErrorKind::NotFound) {
            target = targetParent.createChild(targetName, &error);
            created = target.valid();
        }
        if (!target.valid() && !leavesFilesToFail(error.kind))
            throw platform::PlatformError::fromErrno(error.error, targetPath);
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
        if (target.id() == source.id()) {
            // The folder itself under another path: never copied onto itself.
            m_host.showMessage(CopyTexts::sameFolder(sourcePath));
            IsCopyDirectory_Failed = true;
            return;
        }
    }

    // 3. Files and subfolders are listed whole before anything is copied.
    // A listing the system refuses copies nothing of the folder, and the
    // source is not complete in the target.
    platform::SystemResult listing;
    const QList<platform::FolderEntry> entries = source.list(&listing);
    if (!listing.ok())
        IsCopyDirectory_Failed = true;
    bool anyFile = false;
    for (const platform::FolderEntry &entry : entries) {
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
    if (!target.valid() && targetParent.valid() && !anyFile)
        m_host.showMessage(CopyTexts::failure(sourcePath, platform::parentFolder(targetPath)));

    // 5, 6.
    for (const platform::FolderEntry &entry : entries) {
        if (entry.kind != EntryKind::Folder)
            continue;
        if (m_host.cancelRequested())
            return;
        const Folder sub = source.openChild(entry.name, false, &error);
        // The walk never enters the folder it is writing into.
        if (!sub.valid() || sub.id() == m_treeTarget) {
            IsCopyDirectory_Failed = true;
            continue;
        }
        const QString name = entry.name.text();
        copyFolder(sub, platform::joinPath(sourcePath, name), target, entry.name,
                   platform::joinPath(targetPath, name),
                   record ? &record->folder(entry.name) : nullptr);
    }
}

bool CopyJob::makeDurable()
{
    m_host.waitingForDisk();
    platform::DurableWrite write(m_plan.destinations);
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
