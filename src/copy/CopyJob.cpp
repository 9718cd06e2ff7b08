// The copy engine: the run over sources and destinations, the copy of one
// file under the overwrite mode, and the copy of a folder tree.
#include "copy/CopyJob.h"

#include "copy/CopyHost.h"
#include "copy/CopyTexts.h"
#include "copy/NumberedName.h"
#include "copy/PairRules.h"
#include "copy/SpaceCheck.h"
#include "copy/VerifyPass.h"
#include "platform/FileCopy.h"
#include "platform/FileSystem.h"
#include "platform/FolderListing.h"
#include "platform/PlatformError.h"

#include <algorithm>
#include <mutex>
#include <thread>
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

// The run's own copies by identity, for the workers that must never replace
// one of them: noted on the caller's thread, asked on any.
class CopyJob::WrittenIds {
public:
    void add(const platform::FileId &id)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_ids.insert(id);
    }
    bool contains(const platform::FileId &id) const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_ids.contains(id);
    }

private:
    mutable std::mutex m_mutex;
    QSet<platform::FileId> m_ids;
};

// A target folder below a destination that refuses this user: its tree is
// not tried; told, with how many files it did not get, once its whole tree
// is through.
struct CopyJob::Refusal {
    QString folder;
    platform::SystemResult why;
    qint64 files = 0;
};

// One destination's side of a source folder in the walk: the folder its
// files go into there.
struct CopyJob::Side {
    qsizetype destination = -1; // in the plan; -1 for a copy outside any run
    bool takes = false;         // the destination takes part here
    Folder target;              // invalid: could not be opened or made
    platform::FileId targetId;
    QString targetPath;
    bool created = false; // made by the run: private until its tree is in
    std::optional<Refusal> refusal;
    platform::FileId treeTarget; // the top folder of the tree, never entered
};

// A source folder of the walk with its target folders, held until its files
// and its subfolders are all through, when a folder made by the run takes
// the source's permissions and a refusal below it is told.
struct CopyJob::Node {
    NodePtr parent;
    Folder source;
    QString sourcePath;
    QString relative; // the path below the row's source; empty at its top
    MovedFolder *record = nullptr;
    std::vector<Side> sides;
    int holds = 1; // the walk's own, one per file in flight, one per subfolder
    int filesInFlight = 0;

    QString sourceOf(const NativeName &name) const
    {
        return platform::joinPath(sourcePath, name.text());
    }
};

// The source a question is about.
struct CopyJob::Asked {
    const Folder &folder;
    NativeName name;
    bool followLink = false;
};

// One target of a file: its side, and how it is written.
struct CopyJob::Pair {
    qsizetype side = 0;
    platform::TargetRule rule = platform::TargetRule::FailIfExists;
    bool keepOwn = true;        // never replace a copy of this run
    bool asked = false;         // written after the question
    qsizetype replacedRow = -1; // the run's own copy that the question gave up
};

// A file in flight: its folder, and its targets in the order of the sides.
struct CopyJob::Ticket {
    NodePtr node;
    NativeName name;       // in the source folder
    NativeName targetName; // in the target folders
    EntryKind kind = EntryKind::Unknown;
    bool followLink = false;
    qint64 size = 0;
    std::vector<Pair> pairs;
    QStringList places; // the places it writes, while it is in flight
};

namespace {

// Enough workers to keep several disks and cores busy with small files, not
// so many that they fight over one disk.
int poolThreads()
{
    return qBound(2, int(std::thread::hardware_concurrency()), 8);
}

QString answerKey(qsizetype destination, const QString &relative)
{
    return QString::number(destination) + QLatin1Char('/') + relative;
}

QString below(const QString &relative, const NativeName &name)
{
    return relative.isEmpty() ? name.text() : relative + QLatin1Char('/') + name.text();
}

} // namespace

CopyJob::CopyJob(const CopyPlan &plan, CopyHost &host)
    : m_plan(plan), m_host(host), m_mode(plan.mode), m_startMode(plan.mode),
      m_written(std::make_shared<WrittenIds>())
{
    if (plan.move || plan.verify || plan.checksums)
        m_verify = std::make_unique<VerifyPass>();
}

CopyJob::~CopyJob()
{
    // The workers stop first: their copies use the folders of the tickets.
    m_pool.reset();
}

void CopyJob::showMessage(const QString &text)
{
    m_host.showMessage(text);
}

void CopyJob::note(RunItem::Kind kind, qsizetype destination, const QString &source,
                   const QString &target, const QString &reason, qint64 files)
{
    if (m_single)
        return;
    RunItem item;
    item.kind = kind;
    item.destination = destination;
    item.source = source;
    item.target = target;
    item.reason = reason;
    item.files = files;
    m_notDone.append(item);
}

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
    const qint64 runFiles = countRunFiles(m_plan);
    qint64 sourceBytes = 0;
    for (qsizetype i = 0; i < rows; ++i) {
        if (m_plan.takesPart.value(i) && !platform::entryName(m_plan.rows.at(i)).isEmpty())
            sourceBytes += bytesOf(m_plan.rows.at(i));
    }
    m_bytesTotal = sourceBytes * m_plan.destinations.size();
    const auto finish = [&] {
        result.notDone = m_notDone;
        result.bytes = m_bytesDone;
        result.filesDone = m_filesDone;
        result.filesNotDone = qMax<qint64>(0, runFiles - m_filesDone);
        result.mode = m_mode;
    };

    if (!enoughSpace(sourceBytes)) {
        result.cancelled = true;
        markFrom(0);
        note(RunItem::Kind::Cancelled, -1, {}, {}, {}, runFiles);
        finish();
        return result;
    }
    m_host.runBytes(0, m_bytesTotal);

    m_pool = std::make_unique<platform::FanOutPool>(poolThreads());
    try {
        for (qsizetype i = 0; i < rows; ++i) {
            if (!m_plan.takesPart.value(i))
                continue;
            copyRow(i, result);
            if (m_host.cancelRequested()) {
                markFrom(i);
                result.cancelled = true;
                break;
            }
        }
    } catch (const platform::PlatformError &error) {
        drainPool();
        result.error = error;
    }
    m_pool.reset();
    if (result.cancelled)
        note(RunItem::Kind::Cancelled, -1, {}, {}, {}, qMax<qint64>(0, runFiles - m_filesDone));

    for (const QString &text : m_stops.messages(m_plan.destinations))
        showMessage(text);
    for (qsizetype d = 0; d < m_plan.destinations.size(); ++d) {
        if (m_stops.stopped(d))
            note(RunItem::Kind::DestinationStopped, d, {}, m_plan.destinations.at(d),
                 m_stops.why(d).errorText, m_stops.filesNotCopied(d));
    }
    for (const QString &text : m_attributes.messages(m_plan.destinations, m_plan.move))
        showMessage(text);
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
    } else if (m_verify && !result.cancelled && !result.error) {
        checkCopies(result);
    }
    finish();
    result.moved = std::move(m_moved);
    return result;
}

std::optional<platform::PlatformError>
CopyJob::openDestinations(qsizetype row, std::vector<qsizetype> &live, std::vector<Folder> &folders)
{
    Q_UNUSED(row);
    // A destination that is gone is not made anew: it may be a removed
    // drive's mount point. The run ends with the system's text, once the
    // destinations before it have had the row.
    for (size_t k = 0; k < live.size(); ++k) {
        const qsizetype d = live[k];
        const QString &destination = m_plan.destinations.at(d);
        platform::SystemResult error;
        Folder folder = Folder::open(destination, &error);
        if (!folder.valid()) {
            live.resize(k);
            return platform::PlatformError(error, destination);
        }
        m_stops.opened(d, folder.id());
        folders[size_t(d)] = std::move(folder);
    }
    return std::nullopt;
}

void CopyJob::copyRow(qsizetype i, CopyResult &result)
{
    const QString &source = m_plan.rows.at(i);
    m_row = i;
    IsCopyDirectory_Failed = false;
    const bool asFile = copiedAsFile(source);
    const bool asFolder = !asFile && platform::directoryExists(source);
    // The destinations the row goes to; the others are told or counted in
    // their order, as they come.
    std::vector<qsizetype> live;
    for (qsizetype d = 0; d < m_plan.destinations.size(); ++d) {
        const QString &destination = m_plan.destinations.at(d);
        if (refusedPair(source, destination, d)) {
            result.IsNoCopyed[i] = true;
        } else if (destinationStopped(d)) {
            // Counted, not tried: the files of the source here.
            const qint64 files = asFile ? 1 : platform::countFiles(source);
            m_stops.notCopied(d, files);
            for (qint64 k = 0; k < files; ++k)
                m_host.stepDone();
            m_host.keepGoing();
            if (files > 0 || platform::directoryExists(source))
                result.IsNoCopyed[i] = true;
        } else if (asFile || asFolder) {
            live.push_back(d);
        }
        // A source gone since it was registered is skipped silently.
    }
    if (live.empty())
        return;
    std::vector<Folder> folders(size_t(m_plan.destinations.size()));
    const std::optional<platform::PlatformError> gone = openDestinations(i, live, folders);

    if (!live.empty())
        askAhead(source, asFile, live, folders);

    // The sides of the destinations' own folders.
    auto top = std::make_shared<Node>();
    top->sourcePath = platform::parentFolder(source);
    top->sides.resize(size_t(m_plan.destinations.size()));
    for (qsizetype d = 0; d < m_plan.destinations.size(); ++d)
        top->sides[size_t(d)].destination = d;
    for (const qsizetype d : live) {
        Side &side = top->sides[size_t(d)];
        side.takes = true;
        side.target = std::move(folders[size_t(d)]);
        side.targetId = side.target.id();
        side.targetPath = m_plan.destinations.at(d);
    }
    MovedFolder *record = m_plan.move ? &m_moved.rows[size_t(i)] : nullptr;

    if (!live.empty() && !m_host.cancelRequested()) {
        if (asFile) {
            top->source = Folder::open(top->sourcePath);
            top->record = record;
            // The target keeps the source's name (targetOf).
            const NativeName file = NativeName::fromText(platform::fileName(source));
            copyFile(top, file, file, EntryKind::Unknown, true);
        } else {
            const NativeName name = NativeName::fromText(platform::entryName(source));
            platform::SystemResult error;
            Folder from = Folder::open(source, &error);
            if (!from.valid()) {
                for (const qsizetype d : live)
                    unreadable(*top, d, source, m_plan.destinations.at(d), error);
            } else {
                const NodePtr node = makeNode(top, std::move(from), source, name, QString(),
                                              record ? &record->folder(name) : nullptr);
                walk(node);
                release(node.get());
            }
        }
    }
    release(top.get());
    drainPool();
    m_answers.clear();
    if (IsCopyDirectory_Failed)
        result.IsNoCopyed[i] = true;
    if (m_ending)
        throw *std::exchange(m_ending, std::nullopt);
    if (gone)
        throw *gone;
}

bool CopyJob::asksAhead() const
{
    // After No to All nothing more is asked; after the Cancel answer only
    // about the run's own copies.
    if (m_mode == OverwriteMode::None || m_keepExisting || m_host.cancelRequested())
        return false;
    return m_mode == OverwriteMode::Ask || (m_startMode == OverwriteMode::Ask &&
                                            m_mode == OverwriteMode::Overwrite && m_filesDone > 0);
}

void CopyJob::askAhead(const QString &source, bool asFile, const std::vector<qsizetype> &live,
                       const std::vector<Folder> &folders)
{
    // The questions come in the order of a run that copies the row into one
    // destination after another, each in the order of the walk, so that
    // every answer is known before the data flows to all of them at once.
    const NativeName name = NativeName::fromText(platform::entryName(source));
    for (const qsizetype d : live) {
        if (!asksAhead())
            return;
        const Folder &destination = folders[size_t(d)];
        const QString &destinationPath = m_plan.destinations.at(d);
        if (asFile) {
            const NativeName file = NativeName::fromText(platform::fileName(source));
            const Folder from = Folder::open(platform::parentFolder(source));
            askAbout(d, {from, file, true}, destination, destinationPath, file, file.text());
            continue;
        }
        const Folder target = destination.openTargetChild(name);
        if (!target.valid())
            continue; // nothing there to ask about
        const Folder from = Folder::open(source);
        if (from.valid())
            askBelow(d, from, target, platform::joinPath(destinationPath, name.text()), target.id(),
                     QString());
    }
}

void CopyJob::askBelow(qsizetype d, const Folder &source, const Folder &target,
                       const QString &targetPath, const platform::FileId &treeTarget,
                       const QString &relative)
{
    if (platform::sameFolder(target, source))
        return;
    const QList<platform::FolderEntry> entries = source.list();
    for (const platform::FolderEntry &entry : entries) {
        if (entry.kind == EntryKind::Folder)
            continue;
        if (!asksAhead())
            return;
        askAbout(d, {source, entry.name, false}, target, targetPath, entry.name,
                 below(relative, entry.name));
    }
    for (const platform::FolderEntry &entry : entries) {
        if (entry.kind != EntryKind::Folder)
            continue;
        if (!asksAhead())
            return;
        const Folder sub = source.openChild(entry.name, false);
        if (!sub.valid() || sub.id() == treeTarget)
            continue;
        const Folder subTarget = target.openTargetChild(entry.name);
        if (subTarget.valid())
            askBelow(d, sub, subTarget, platform::joinPath(targetPath, entry.name.text()),
                     treeTarget, below(relative, entry.name));
    }
}

void CopyJob::askAbout(qsizetype d, const Asked &source, const Folder &target,
                       const QString &folderPath, const NativeName &name, const QString &relative)
{
    const platform::FileStamp there = target.stampOf(name, false);
    if (!there.valid())
        return;
    // The source itself under another name is refused by the copy, not
    // asked about.
    const platform::FileStamp from = source.folder.stampOf(source.name, source.followLink);
    if (there.id == from.id)
        return;
    if (there.id.device == from.id.device) {
        // Where identities are not stable, by the places the names name.
        const platform::NameRules &rules = m_ledger.rulesOf(target);
        if (!rules.stableIds &&
            target.placeOf(rules, name) == source.folder.placeOf(rules, source.name))
            return;
    }
    // Nor is a source that cannot be read: its copy fails in every mode.
    if (!source.folder.canRead(source.name, source.followLink))
        return;
    // After the Cancel answer, only a copy of the run is asked about.
    if (m_mode != OverwriteMode::Ask && m_ledger.rowAt(target, name) < 0)
        return;
    m_host.fileStarted(source.name.text());
    const CopyHost::Answer answer =
        m_host.askOverwrite(CopyTexts::overwriteQuestion(folderPath, source.name.text()));
    if (answer == CopyHost::Answer::NoToAll)
        m_keepExisting = true;
    m_answers.insert(answerKey(d, relative), int(answer));
    const bool replace = answer == CopyHost::Answer::Yes || answer == CopyHost::Answer::Cancel;
    if (m_host.cancelRequested()) {
        // Cancelled while the question was up: the file it is about is
        // settled as answered, and nothing after it is copied.
        if (replace)
            platform::copyEntry(source.folder, source.name, EntryKind::Unknown, source.followLink,
                                target, name, platform::TargetRule::Replace,
                                [&name](quint64 n) { return numberedCandidate(name, n); });
        IsCopyDirectory_Failed = true;
        fileDone();
    }
    if (answer == CopyHost::Answer::Cancel && m_mode != OverwriteMode::Overwrite) {
        m_mode = OverwriteMode::Overwrite;
        m_host.modeChanged(m_mode);
    }
}

bool CopyJob::enoughSpace(qint64 bytes)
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
    if (!check.mayNotFit())
        return true;
    for (const SpaceCheck::Shortfall &volume : check.shortfalls(bytes)) {
        if (!m_host.askGoOn(CopyTexts::notEnoughSpace(volume.destinations, volume.bytes)))
            return false;
    }
    return true;
}

bool CopyJob::destinationStopped(qsizetype destination) const
{
    return destination >= 0 && m_stops.stopped(destination);
}

void CopyJob::stopDestination(qsizetype destination, const platform::SystemResult &why)
{
    if (destination < 0 || m_stops.stopped(destination))
        return;
    m_stops.stop(destination, why);
    // The destinations still written.
    QStringList writing;
    for (qsizetype d = 0; d < m_plan.destinations.size(); ++d) {
        if (!m_stops.stopped(d))
            writing << m_plan.destinations.at(d);
    }
    m_host.writingTo(writing);
}

CopyJob::Refusal *CopyJob::refusalAbove(Node &node, qsizetype side)
{
    for (Node *at = &node; at; at = at->parent.get()) {
        if (at->sides[size_t(side)].refusal)
            return &*at->sides[size_t(side)].refusal;
    }
    return nullptr;
}

void CopyJob::refuse(Node &node, qsizetype side, const platform::SystemResult &why, qint64 files)
{
    // One refusal holds the tree it stands for: files below one already
    // told are counted there.
    Refusal *refusal = refusalAbove(node, side);
    if (!refusal) {
        Side &at = node.sides[size_t(side)];
        at.refusal = Refusal{at.targetPath, why, 0};
        refusal = &*at.refusal;
    }
    refusal->files += files;
}

bool CopyJob::failedAt(const platform::CopyOutcome &outcome, Node &node, qsizetype side)
{
    const Side &at = node.sides[size_t(side)];
    const qsizetype d = at.destination;
    if (outcome.status != platform::CopyStatus::Failed || d < 0 || m_single)
        return false;
    FailureFacts facts;
    facts.kind = outcome.error.kind;
    const bool stopsAnyway =
        facts.kind == ErrorKind::NoSpace || facts.kind == ErrorKind::ReadOnlyFileSystem;
    facts.destinationGone = !stopsAnyway && m_stops.gone(d, m_plan.destinations.at(d));
    if (!stopsAnyway && !facts.destinationGone && facts.kind == ErrorKind::AccessDenied) {
        facts.folderRefuses = at.target.valid() && !at.target.canWriteInto();
        facts.folderIsDestination = facts.folderRefuses && m_stops.isDestination(d, at.target);
    }
    switch (failureReach(facts)) {
    case FailureReach::File:
        return false;
    case FailureReach::Folder:
        refuse(node, side, outcome.error, 1);
        return true;
    case FailureReach::Destination:
        break;
    }
    stopDestination(d, outcome.error);
    m_stops.notCopied(d);
    return true;
}

bool CopyJob::refusedPair(const QString &source, const QString &destination, qsizetype index)
{
    QString text;
    switch (pairRefusal(source, destination)) {
    case PairRefusal::None:
        return false;
    case PairRefusal::RootWithoutName:
        text = CopyTexts::rootWithoutName(source);
        break;
    case PairRefusal::SameFolder:
        text = CopyTexts::sameFolder(source);
        break;
    case PairRefusal::InsideSource:
        text = CopyTexts::destinationInsideSource(source, destination);
        break;
    }
    showMessage(text);
    note(RunItem::Kind::Refused, index, source, destination, text);
    return true;
}

bool CopyJob::CopyOneFile(const QString &Source, const QString &Target)
{
    m_single = true;
    IsCopyDirectory_Failed = false;
    const QString targetFolder = platform::parentFolder(Target);
    const NativeName sourceName = NativeName::fromText(platform::fileName(Source));
    const NativeName targetName = NativeName::fromText(platform::fileName(Target));
    auto node = std::make_shared<Node>();
    node->sourcePath = platform::parentFolder(Source);
    node->source = Folder::open(node->sourcePath);
    node->sides.resize(1);
    Side &side = node->sides[0];
    side.takes = true;
    side.target = Folder::open(targetFolder);
    side.targetPath = targetFolder;
    if (m_mode == OverwriteMode::Ask && side.target.valid() &&
        side.target.stampOf(targetName, false).valid()) {
        // The one question, before the data flows.
        askAbout(-1, {node->source, sourceName, true}, side.target, targetFolder, targetName,
                 targetName.text());
    }
    if (m_host.cancelRequested())
        IsCopyDirectory_Failed = true; // nothing copied
    else
        copyFile(node, sourceName, targetName, EntryKind::Unknown, true);
    drainPool();
    release(node.get());
    m_answers.clear();
    return !IsCopyDirectory_Failed;
}

CopyJob::NodePtr CopyJob::makeNode(const NodePtr &parent, Folder source, const QString &sourcePath,
                                   const NativeName &targetName, const QString &relative,
                                   MovedFolder *record)
{
    auto node = std::make_shared<Node>();
    node->parent = parent;
    node->sourcePath = sourcePath;
    node->relative = relative;
    node->record = record;
    node->sides.resize(parent->sides.size());
    ++parent->holds;
    const platform::FileId sourceId = source.id();
    node->source = std::move(source);
    for (size_t k = 0; k < node->sides.size(); ++k) {
        Side &side = node->sides[k];
        const Side &above = parent->sides[k];
        side.destination = above.destination;
        side.treeTarget = above.treeTarget;
        side.takes = above.takes;
        side.targetPath = platform::joinPath(above.targetPath, targetName.text());
        if (!side.takes)
            continue;
        // The walk never enters the folder it is writing into.
        if (side.treeTarget.valid && sourceId == side.treeTarget) {
            side.takes = false;
            IsCopyDirectory_Failed = true;
            continue;
        }
        if (!m_ending)
            openSide(*node, *parent, qsizetype(k), targetName);
    }
    return node;
}

void CopyJob::openSide(Node &node, const Node &parent, qsizetype k, const NativeName &targetName)
{
    // Use the target folder that is there, or make it: private until its
    // content is in, then with the source folder's permission bits (a
    // read-only folder would refuse its own files). Once its destination is
    // stopped, or a folder above refused this user, a tree is only walked
    // to count what is not copied there.
    Side &side = node.sides[size_t(k)];
    const Side &above = parent.sides[size_t(k)];
    const qsizetype d = side.destination;
    const Folder &targetParent = above.target;
    platform::SystemResult error;
    if (targetParent.valid() && !destinationStopped(d) && !refusalAbove(node, k)) {
        side.target = targetParent.openTargetChild(targetName, &error);
        bool making = false;
        if (!side.target.valid() && error.kind == ErrorKind::NotFound) {
            making = true;
            side.target = targetParent.createChild(targetName, &error);
            side.created = side.target.valid();
            if (side.created && node.record) {
                // The new folder's entry is in its parent.
                m_durable.add(targetParent, above.targetPath);
                m_durable.add(side.target, side.targetPath);
            }
        }
        if (error.kind == ErrorKind::UntrustedLink) {
            // Another user's link where the folder should be is not
            // followed: nothing of the folder is copied there.
            const QString text = CopyTexts::failure(node.sourcePath, above.targetPath);
            showMessage(text);
            note(RunItem::Kind::Failed, d, node.sourcePath, side.targetPath, error.errorText);
            IsCopyDirectory_Failed = true;
            side.takes = false;
            return;
        }
        if (!side.target.valid() &&
            (error.kind == ErrorKind::NoSpace || error.kind == ErrorKind::ReadOnlyFileSystem)) {
            stopDestination(d, error);
        } else if (!side.target.valid() && error.kind == ErrorKind::AccessDenied) {
            // Refused by the folder that was to hold it, or by the folder
            // itself; the destination refusing stops the destination.
            if (making || !targetParent.canWriteInto()) {
                if (m_stops.isDestination(d, targetParent))
                    stopDestination(d, error);
                else
                    refuse(*node.parent, k, error, 0);
            } else {
                refuse(node, k, error, 0);
            }
        } else if (!side.target.valid() && !leavesFilesToFail(error.kind)) {
            // The run ends once what is in flight is through.
            m_ending = platform::PlatformError(error, side.targetPath);
            return;
        }
    }
    if (!side.target.valid()) {
        IsCopyDirectory_Failed = true;
        return;
    }
    side.targetId = side.target.id();
    if (!side.treeTarget.valid)
        side.treeTarget = side.targetId;
    if (platform::sameFolder(side.target, node.source)) {
        // The folder itself under another path: never copied onto itself.
        const QString text = CopyTexts::sameFolder(node.sourcePath);
        showMessage(text);
        note(RunItem::Kind::Refused, d, node.sourcePath, side.targetPath, text);
        IsCopyDirectory_Failed = true;
        side.takes = false;
    }
}

void CopyJob::unreadable(Node &node, qsizetype k, const QString &sourcePath,
                         const QString &targetFolder, const platform::SystemResult &why)
{
    // Nothing (more) of the folder is copied. A folder this user may not
    // read, or one gone meanwhile, is passed over silently; any other
    // failure is told with the system's reason.
    IsCopyDirectory_Failed = true;
    const qsizetype d = node.sides[size_t(k)].destination;
    if (why.kind != ErrorKind::AccessDenied && why.kind != ErrorKind::NotFound &&
        !destinationStopped(d) && !refusalAbove(node, k)) {
        showMessage(CopyTexts::failure(sourcePath, targetFolder, why.errorText));
        note(RunItem::Kind::Failed, d, sourcePath, targetFolder, why.errorText);
    }
}

void CopyJob::walk(const NodePtr &node)
{
    const auto eachSide = [&](const auto &act) {
        for (size_t k = 0; k < node->sides.size(); ++k) {
            if (node->sides[k].takes)
                act(qsizetype(k), node->sides[k]);
        }
    };
    const auto unreadableHere = [&](const QString &path, const platform::SystemResult &why,
                                    bool below) {
        eachSide([&](qsizetype k, const Side &side) {
            unreadable(*node, k, path,
                       below ? side.targetPath : platform::parentFolder(side.targetPath), why);
        });
    };
    bool any = false;
    eachSide([&](qsizetype, const Side &) { any = true; });
    if (!any)
        return;

    // The files are listed whole before the first is copied, the
    // subfolders once the files are in, so that a folder made meanwhile is
    // copied too.
    platform::SystemResult listing;
    const QList<platform::FolderEntry> files = node->source.list(&listing);
    if (!listing.ok()) {
        unreadableHere(node->sourcePath, listing, false);
        return;
    }
    bool anyFile = false;
    for (const platform::FolderEntry &entry : files) {
        if (entry.kind == EntryKind::Folder)
            continue;
        anyFile = true;
        copyFile(node, entry.name, entry.name, entry.kind, false);
        if (m_host.cancelRequested() || m_ending)
            return;
    }
    // A folder that could not be made and has no file to tell it.
    eachSide([&](qsizetype k, const Side &side) {
        if (!side.target.valid() && node->parent->sides[size_t(k)].target.valid() && !anyFile &&
            !destinationStopped(side.destination) && !refusalAbove(*node, k)) {
            const QString folder = platform::parentFolder(side.targetPath);
            showMessage(CopyTexts::failure(node->sourcePath, folder));
            note(RunItem::Kind::Failed, side.destination, node->sourcePath, side.targetPath);
        }
    });

    // The subfolders are listed once the files are in.
    while (node->filesInFlight > 0)
        waitForPool(15);
    if (m_host.cancelRequested())
        return;
    const QList<platform::FolderEntry> folders = node->source.list(&listing);
    if (!listing.ok()) {
        unreadableHere(node->sourcePath, listing, false);
        return;
    }
    for (const platform::FolderEntry &entry : folders) {
        if (entry.kind != EntryKind::Folder)
            continue;
        if (m_host.cancelRequested() || m_ending)
            return;
        const QString path = node->sourceOf(entry.name);
        platform::SystemResult error;
        Folder sub = node->source.openChild(entry.name, false, &error);
        if (!sub.valid()) {
            unreadableHere(path, error, true);
            continue;
        }
        const NodePtr child =
            makeNode(node, std::move(sub), path, entry.name, below(node->relative, entry.name),
                     node->record ? &node->record->folder(entry.name) : nullptr);
        if (!m_ending)
            walk(child);
        release(child.get());
    }
}

void CopyJob::release(Node *node)
{
    if (--node->holds > 0)
        return;
    // The folder's whole tree is through.
    for (Side &side : node->sides) {
        if (side.created && side.target.valid()) {
            bool lost = false;
            side.target.takePermissionsOf(node->source, &lost);
            if (lost && node->record)
                node->record->keepFolder();
        }
    }
    for (Side &side : node->sides) {
        if (!side.refusal)
            continue;
        const Refusal refusal = *std::exchange(side.refusal, std::nullopt);
        showMessage(CopyTexts::folderRefused(refusal.folder, refusal.why.errorText, refusal.files));
        note(RunItem::Kind::Refused, side.destination, {}, refusal.folder, refusal.why.errorText,
             refusal.files);
    }
    if (node->parent)
        release(node->parent.get());
}

void CopyJob::fileDone()
{
    m_host.stepDone();
    m_host.keepGoing();
}

void CopyJob::copyFile(const NodePtr &node, const NativeName &name, const NativeName &targetName,
                       EntryKind kind, bool followLink)
{
    if (m_host.cancelRequested())
        return;
    Ticket ticket;
    ticket.node = node;
    ticket.name = name;
    ticket.targetName = targetName;
    ticket.kind = kind;
    ticket.followLink = followLink;
    for (size_t k = 0; k < node->sides.size(); ++k) {
        if (!node->sides[k].takes)
            continue;
        if (const std::optional<Pair> pair = decide(ticket, qsizetype(k)))
            ticket.pairs.push_back(*pair);
        else
            fileDone();
    }
    if (ticket.pairs.empty())
        return;
    m_host.fileStarted(name.text());
    submit(std::move(ticket));
}

std::optional<CopyJob::Pair> CopyJob::decide(Ticket &ticket, qsizetype k)
{
    Node &node = *ticket.node;
    const Side &side = node.sides[size_t(k)];
    const qsizetype d = side.destination;
    const QString source = node.sourceOf(ticket.name);
    const auto skip = [&]() -> std::optional<Pair> {
        IsCopyDirectory_Failed = true;
        return std::nullopt;
    };
    if (destinationStopped(d)) {
        m_stops.notCopied(d);
        return skip();
    }
    if (Refusal *refusal = refusalAbove(node, k)) {
        ++refusal->files;
        return skip();
    }
    if (m_mode == OverwriteMode::None) {
        // No option chosen: no name to copy to.
        showMessage(CopyTexts::failure(source, side.targetPath));
        note(RunItem::Kind::Failed, d, source, side.targetPath);
        return skip();
    }
    Pair pair;
    pair.side = k;
    const auto answer = m_answers.constFind(answerKey(d, below(node.relative, ticket.targetName)));
    if (answer != m_answers.cend()) {
        if (*answer != int(CopyHost::Answer::Yes) && *answer != int(CopyHost::Answer::Cancel)) {
            note(*answer == int(CopyHost::Answer::No) ? RunItem::Kind::AnsweredNo
                                                      : RunItem::Kind::KeptByNoToAll,
                 d, source, platform::joinPath(side.targetPath, ticket.targetName.text()));
            return skip();
        }
        // The run's own copy that the replace replaces, told before it is
        // gone.
        pair.rule = platform::TargetRule::Replace;
        pair.keepOwn = false;
        pair.asked = true;
        pair.replacedRow = m_ledger.rowAt(side.target, ticket.targetName);
        return pair;
    }
    pair.rule = ruleOf(m_mode);
    // A target this run has written is never replaced without a word: in
    // the ask mode the question comes even after the Cancel answer; in the
    // overwrite mode the later source is left out. (The copy itself keeps
    // what it knows by identity.)
    if (m_mode == OverwriteMode::Overwrite && m_ledger.knowsPlaces() && side.target.valid() &&
        m_ledger.rowAt(side.target, ticket.targetName) >= 0) {
        platform::CopyOutcome kept;
        kept.status = platform::CopyStatus::Kept;
        if (!settlePair(ticket, pair, kept))
            IsCopyDirectory_Failed = true;
        return std::nullopt;
    }
    return pair;
}

void CopyJob::submit(Ticket ticket)
{
    Node &node = *ticket.node;
    // Two names that one file system takes for one are never written at
    // once: the later waits for the earlier, whose copy it then finds.
    bool alone = false;
    for (const Pair &pair : ticket.pairs) {
        const Side &side = node.sides[size_t(pair.side)];
        if (!side.target.valid())
            continue;
        const platform::NameRules &rules = m_ledger.rulesOf(side.target);
        if (rules.stableIds && !rules.ignoresCase && !rules.ignoresForm)
            continue;
        ticket.places.append(QString::number(side.targetId.device) + QLatin1Char(':') +
                             QString::number(side.targetId.inode) + QLatin1Char('/') +
                             rules.folded(ticket.targetName.text()));
    }
#ifdef Q_OS_WIN
    // A short name may stand for any long one of its folder.
    alone = ticket.targetName.text().contains(QLatin1Char('~'));
#endif
    const auto busy = [&] {
        if (alone)
            return !m_inFlight.isEmpty();
        for (const QString &place : std::as_const(ticket.places)) {
            if (m_busyPlaces.contains(place))
                return true;
        }
        return false;
    };
    while (busy() && !m_inFlight.isEmpty())
        waitForPool(15);

    const bool data = ticket.kind == EntryKind::File || ticket.kind == EntryKind::Unknown ||
                      (ticket.kind == EntryKind::Link && ticket.followLink);
    ticket.size = data ? qMax<qint64>(0, node.source.copiedBytesOf(ticket.name)) : 0;

    std::vector<platform::CopyTarget> targets;
    for (const Pair &pair : ticket.pairs) {
        const Side &side = node.sides[size_t(pair.side)];
        platform::CopyTarget target;
        target.folder = &side.target;
        target.name = ticket.targetName;
        target.rule = pair.rule;
        target.candidate = [name = ticket.targetName](quint64 n) {
            return numberedCandidate(name, n);
        };
        if (pair.keepOwn) {
            target.keep = [written = m_written](const platform::FileId &id) {
                return written->contains(id);
            };
        }
        target.hash = m_verify != nullptr;
        targets.push_back(std::move(target));
    }

    if (ticket.size > platform::kFanOutThreaded || alone) {
        // A large file on this thread, one writer per target, its bytes
        // shown as they go.
        m_lastTag = 0;
        m_previousBytes = 0;
        m_bytesShares = int(targets.size());
        const std::vector<platform::CopyOutcome> outcomes = platform::copyEntryToTargets(
            node.source, ticket.name, ticket.kind, ticket.followLink, targets,
            [this](qint64 total, qint64 done) { return CopyProgress(total, done); });
        settle(ticket, outcomes);
        return;
    }

    if (!m_pool)
        m_pool = std::make_unique<platform::FanOutPool>(poolThreads());
    platform::FanOutPool::Job job;
    job.tag = ++m_nextTag;
    job.from = &node.source;
    job.name = ticket.name;
    job.kind = ticket.kind;
    job.followLink = ticket.followLink;
    job.targets = std::move(targets);
    while (!m_pool->submit(job)) {
        waitForPool(15);
        if (m_host.cancelRequested()) {
            // Nothing more is started once the run is cancelled.
            platform::CopyOutcome cancelled;
            cancelled.status = platform::CopyStatus::Cancelled;
            settle(ticket, std::vector<platform::CopyOutcome>(ticket.pairs.size(), cancelled));
            return;
        }
    }
    ++node.holds;
    ++node.filesInFlight;
    for (const QString &place : std::as_const(ticket.places))
        m_busyPlaces.insert(place);
    m_lastTag = job.tag;
    m_inFlight.insert(job.tag, std::make_shared<Ticket>(std::move(ticket)));
    settleFinished(m_pool->take(0));
}

void CopyJob::waitForPool(int ms)
{
    if (!m_pool)
        return;
    if (m_host.cancelRequested())
        m_pool->cancel();
    settleFinished(m_pool->take(ms));
    m_host.keepGoing();
}

void CopyJob::drainPool()
{
    while (!m_inFlight.isEmpty())
        waitForPool(15);
}

void CopyJob::settleFinished(std::vector<platform::FanOutPool::Finished> finished)
{
    for (platform::FanOutPool::Finished &done : finished) {
        const std::shared_ptr<Ticket> ticket = m_inFlight.take(done.tag);
        if (!ticket)
            continue;
        for (const QString &place : std::as_const(ticket->places))
            m_busyPlaces.remove(place);
        // (A copy after the question shows no bytes, as a single copy.)
        const bool asked = std::any_of(ticket->pairs.cbegin(), ticket->pairs.cend(),
                                       [](const Pair &pair) { return pair.asked; });
        if (done.tag == m_lastTag && !asked && !m_host.cancelRequested())
            m_host.bytesCopied(ticket->size, ticket->size);
        --ticket->node->filesInFlight;
        settle(*ticket, done.outcomes);
        release(ticket->node.get());
    }
}

void CopyJob::settle(Ticket &ticket, const std::vector<platform::CopyOutcome> &outcomes)
{
    for (size_t j = 0; j < ticket.pairs.size(); ++j) {
        if (!settlePair(ticket, ticket.pairs[j], outcomes[j]))
            IsCopyDirectory_Failed = true;
        fileDone();
    }
}

bool CopyJob::settlePair(Ticket &ticket, const Pair &pair, const platform::CopyOutcome &outcome)
{
    Node &node = *ticket.node;
    const Side &side = node.sides[size_t(pair.side)];
    const qsizetype d = side.destination;
    const QString source = node.sourceOf(ticket.name);
    const QString target = platform::joinPath(side.targetPath, ticket.targetName.text());
    if (outcome.done()) {
        if (pair.replacedRow >= 0)
            m_ledger.noteReplaced(pair.replacedRow);
        return copied(outcome, ticket, pair.side);
    }
    if (outcome.status == platform::CopyStatus::Cancelled)
        return true; // the run's cancel accounts for the row
    if (outcome.status == platform::CopyStatus::SameFile) {
        const QString text = CopyTexts::sameFolder(source);
        showMessage(text);
        note(RunItem::Kind::Refused, d, source, target, text);
        return false;
    }
    const auto failure = [&] {
        if (!failedAt(outcome, node, pair.side)) {
            showMessage(CopyTexts::failure(source, side.targetPath));
            note(RunItem::Kind::Failed, d, source, target, outcome.error.errorText);
        }
        return false;
    };
    if (pair.asked)
        return failure();
    if (outcome.status == platform::CopyStatus::Kept) {
        if (m_startMode != OverwriteMode::Ask) {
            showMessage(CopyTexts::sameNameInRun(source, target));
            note(RunItem::Kind::SameNameInRun, d, source, target);
            return false;
        }
    } else {
        if (m_host.cancelRequested())
            return true;
        // The question is about a target that is there: a copy that failed
        // for any other reason (a source that cannot be read, a name the
        // target's file system refuses) is a failure in every mode.
        if (m_mode != OverwriteMode::Ask || outcome.status != platform::CopyStatus::TargetExists)
            return failure();
    }

    // A target that came to be there after the questions were asked (or
    // one of this run's own copies): asked now.
    if (m_keepExisting) {
        note(RunItem::Kind::KeptByNoToAll, d, source, target);
        return false;
    }
    const CopyHost::Answer answer =
        m_host.askOverwrite(CopyTexts::overwriteQuestion(side.targetPath, ticket.name.text()));
    if (answer == CopyHost::Answer::NoToAll)
        m_keepExisting = true;
    if (answer == CopyHost::Answer::No || answer == CopyHost::Answer::NoToAll) {
        note(answer == CopyHost::Answer::No ? RunItem::Kind::AnsweredNo
                                            : RunItem::Kind::KeptByNoToAll,
             d, source, target);
        return false;
    }
    Pair second = pair;
    second.rule = platform::TargetRule::Replace;
    second.keepOwn = false;
    second.asked = true;
    second.replacedRow = m_ledger.rowAt(side.target, ticket.targetName);
    const platform::CopyOutcome again = platform::copyEntry(
        node.source, ticket.name, ticket.kind, ticket.followLink, side.target, ticket.targetName,
        platform::TargetRule::Replace,
        [name = ticket.targetName](quint64 n) { return numberedCandidate(name, n); }, {}, {},
        m_verify != nullptr);
    if (answer == CopyHost::Answer::Cancel && m_mode != OverwriteMode::Overwrite) {
        m_mode = OverwriteMode::Overwrite;
        m_host.modeChanged(m_mode);
    }
    return settlePair(ticket, second, again);
}

bool CopyJob::copied(const platform::CopyOutcome &outcome, Ticket &ticket, qsizetype k)
{
    Node &node = *ticket.node;
    const Side &side = node.sides[size_t(k)];
    const QString place = m_ledger.noteCopy(outcome, side.target, m_row);
    if (outcome.target.valid)
        m_written->add(outcome.target);
    // A target that refused the attributes has the data without them: told
    // once per destination at the end.
    if (!outcome.attributesError.ok())
        m_attributes.note(side.destination, outcome.attributesError);
    if (node.record) {
        m_moved.noteWritten(outcome.target, side.targetId.device, m_ledger.rulesOf(side.target),
                            place);
        // A copy without all of the source's access rules and attributes is
        // no complete copy: a move keeps the source.
        if (!outcome.attributesLost)
            node.record->addFile(ticket.name, outcome.source);
        m_durable.add(side.target, side.targetPath, outcome.written);
    }
    ++m_filesDone;
    m_bytesDone += ticket.size;
    m_host.runBytes(m_bytesDone, m_bytesTotal);
    noteForCheck(outcome, ticket, k);
    return true;
}

bool CopyJob::CopyProgress(qint64 TotalFileSize, qint64 TotalBytesTransferred)
{
    // A file written to several targets at once shows its own size, and
    // the share of it that the targets have on average.
    const qint64 shares = qMax(1, m_bytesShares);
    // The whole run moves with the file in hand, whose targets are credited
    // only once it is through.
    m_host.runBytes(m_bytesDone + TotalBytesTransferred, m_bytesTotal);
    TotalFileSize /= shares;
    TotalBytesTransferred /= shares;
    m_host.bytesCopied(TotalFileSize, TotalBytesTransferred);
    // The screen only has to keep up at its own rate, but a file that takes
    // more than one report gets a turn at once after its first chunk, so a
    // Cancel pressed meanwhile stops it rather than the next file.
    const bool firstChunk =
        m_previousBytes == 0 && TotalBytesTransferred > 0 && TotalBytesTransferred < TotalFileSize;
    m_previousBytes = TotalBytesTransferred;
    return m_host.keepGoing(firstChunk);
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

void CopyJob::noteForCheck(const platform::CopyOutcome &outcome, const Ticket &ticket, qsizetype k)
{
    const Side &side = ticket.node->sides[size_t(k)];
    if (!m_verify || !outcome.hash.valid || side.destination < 0)
        return;
    const QString &destination = m_plan.destinations.at(side.destination);
    VerifyPass::Copy copy;
    copy.destination = side.destination;
    copy.row = m_row;
    copy.sourcePath = ticket.node->sourceOf(ticket.name);
    copy.folderPath = side.targetPath;
    copy.name = outcome.written;
    copy.relative =
        checksumPath(destination, platform::joinPath(side.targetPath, outcome.written.text()));
    copy.place = m_ledger.rulesOf(side.target).folded(copy.relative);
    copy.target = outcome.target;
    copy.hash = outcome.hash;
    copy.size = outcome.source.size;
    copy.record = ticket.node->record;
    copy.sourceName = ticket.name;
    m_verify->add(std::move(copy), side.target);
}

void CopyJob::checkCopies(CopyResult &result)
{
    // A move proves every copy before it deletes a source; a copy when asked.
    if ((m_plan.move || m_plan.verify) && !m_verify->empty() && !m_verify->run(m_host))
        result.cancelled = true;
    QList<bool> stopped;
    for (qsizetype d = 0; d < m_plan.destinations.size(); ++d)
        stopped.append(m_stops.stopped(d));
    // A copy not proven is no copy done: it goes to the report instead.
    for (const RunItem &item : m_verify->apply(result.IsNoCopyed, m_host, m_plan.destinations,
                                               stopped, m_plan.checksums)) {
        m_notDone.append(item);
        m_filesDone -= item.files;
    }
}
