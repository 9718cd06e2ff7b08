#include "autocopy/AutoCopyWatch.h"

#include "copy/CopyJob.h"
#include "platform/FileCopy.h"
#include "platform/FileSystem.h"
#include "platform/Folder.h"
#include "platform/LocaleText.h"
#include "platform/PlatformError.h"
#include "platform/TickCount.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

using platform::EntryKind;
using platform::Folder;
using platform::NativeName;

namespace {

struct Listed {
    QString name;
    bool folder = false;
    NativeName native;
};

// The entries of `folder` by name, so that the watch list, and with it the
// order of the copies in a pass, does not depend on the file system.
QList<Listed> sortedEntries(const Folder &folder)
{
    QList<Listed> listed;
    const QList<platform::FolderEntry> entries = folder.list();
    listed.reserve(entries.size());
    for (const platform::FolderEntry &entry : entries)
        listed.append({entry.name.text(), entry.kind == EntryKind::Folder, entry.name});
    std::sort(listed.begin(), listed.end(),
              [](const Listed &a, const Listed &b) { return a.name < b.name; });
    return listed;
}

// The file of a watch record as it is now; a link inside a watched folder
// is the link itself, as its copy is.
platform::FileStamp stampOf(const TAutoCopyFiles &file)
{
    const QString path = file.path();
    const Folder folder = Folder::open(platform::parentFolder(path));
    return folder.valid() ? folder.stampOf(NativeName::fromText(platform::fileName(path)),
                                           file.SourceDir.isEmpty())
                          : platform::FileStamp();
}

// Collects the files of the watch: counts every file found into `found` and
// records it while `found` is within the limit. A file whose time cannot be
// read (gone since it was listed) is passed over like an entry that is gone.
class Collector {
public:
    explicit Collector(QList<TAutoCopyFiles> &files) : m_files(files) {}

    qint32 found = 0;
    bool full() const { return found > AutoCopyWatch::MaxFiles; }

    void addFile(const QString &sourceDir, const QString &path)
    {
        const QDateTime time = platform::lastWriteTime(path);
        if (!time.isValid())
            return;
        if (++found > AutoCopyWatch::MaxFiles)
            return;
        TAutoCopyFiles file{sourceDir, sourceDir.isEmpty() ? path : path.mid(sourceDir.size()),
                            time};
        file.stamp = stampOf(file);
        m_files.append(file);
    }

    // The files of `folder` first, then its subfolders, each by name; links
    // are files here, as a copy run takes them.
    void addFolder(const QString &sourceDir, const Folder &folder, const QString &path)
    {
        const QList<Listed> entries = sortedEntries(folder);
        for (const Listed &entry : entries) {
            if (full())
                return;
            if (!entry.folder)
                addFile(sourceDir, platform::joinPath(path, entry.name));
        }
        for (const Listed &entry : entries) {
            if (full())
                return;
            if (!entry.folder)
                continue;
            const Folder sub = folder.openChild(entry.native, false);
            if (sub.valid())
                addFolder(sourceDir, sub, platform::joinPath(path, entry.name));
        }
    }

private:
    QList<TAutoCopyFiles> &m_files;
};

// A folder made for a copy, which takes its source's permissions once the
// copy is in it (a read-only folder would refuse the copy).
struct MadeFolder {
    Folder target;
    QString source;
};

// The folder that takes the copy of `file` in `destination`, entered as a
// copy run enters it: the destination by its path, each folder below it
// made when missing, and through a link only one of this user's (or the
// administrator's).
Folder targetFolderOf(const TAutoCopyFiles &file, const QString &destination,
                      std::vector<MadeFolder> &made)
{
    Folder folder = Folder::open(destination);
    if (file.SourceDir.isEmpty() || !folder.valid())
        return folder;
    QStringList names = file.FileName.split(platform::pathSeparator(), Qt::SkipEmptyParts);
    if (!names.isEmpty())
        names.removeLast();
    names.prepend(platform::entryName(file.SourceDir));
    QString source = platform::parentFolder(platform::withoutTrailingSeparators(file.SourceDir));
    for (const QString &name : std::as_const(names)) {
        if (name.isEmpty())
            continue;
        source = platform::joinPath(source, name);
        const NativeName native = NativeName::fromText(name);
        platform::SystemResult error;
        Folder next = folder.openTargetChild(native, &error);
        if (!next.valid() && error.kind == platform::ErrorKind::NotFound) {
            next = folder.createChild(native, &error);
            if (next.valid())
                made.push_back({folder.openTargetChild(native), source});
        }
        if (!next.valid())
            return {};
        folder = std::move(next);
    }
    return folder;
}

// Clears the pass flag however the pass ends.
struct Checking {
    bool &flag;
    explicit Checking(bool &f) : flag(f) { flag = true; }
    ~Checking() { flag = false; }
    Checking(const Checking &) = delete;
    Checking &operator=(const Checking &) = delete;
};

} // namespace

AutoCopyWatch::AutoCopyWatch() : m_ticks(platform::tickCount)
{
}

AutoCopyWatch::AutoCopyWatch(TickSource ticks) : m_ticks(std::move(ticks))
{
}

bool AutoCopyWatch::start(const QStringList &CopyFiles, const QStringList &PasteFoldas)
{
    stop();
    QList<TAutoCopyFiles> files;
    Collector collector(files);
    for (const QString &entry : CopyFiles) {
        if (platform::directoryExists(entry)) {
            const Folder folder = Folder::open(entry);
            if (folder.valid())
                collector.addFolder(entry, folder, entry);
        } else if (platform::fileExists(entry)) {
            collector.addFile(QString(), entry);
        }
        if (collector.full())
            return false;
    }
    AutoCopyFiles = std::move(files);
    AutoCopyFilesCount = collector.found;
    AutoCopyPasteFoldas = PasteFoldas;
    return true;
}

void AutoCopyWatch::stop()
{
    ++m_generation;
    AutoCopyFilesCount = 0;
    AutoCopyFiles.clear();
    AutoCopyPasteFoldas.clear();
}

bool AutoCopyWatch::due() const
{
    if (AutoCopyChecking || held())
        return false;
    // The wrapping difference read as a signed number, in 64 bits so that
    // its magnitude never overflows.
    const qint64 since = qint32(m_ticks() - AutoCopyCheckTime);
    return std::abs(since) > PassSpacingMs;
}

void AutoCopyWatch::runPass(AutoCopyHost &host)
{
    if (AutoCopyChecking)
        return;
    const Checking checking(AutoCopyChecking);
    AutoCopyCheckTime = m_ticks();
    for (qsizetype i = 0; i < AutoCopyFilesCount && i < AutoCopyFiles.size(); ++i) {
        if (!checkFile(i, host))
            return;
    }
}

bool AutoCopyWatch::checkFile(qsizetype index, AutoCopyHost &host)
{
    const quint64 generation = m_generation;
    TAutoCopyFiles &record = AutoCopyFiles[index];
    const QString path = record.path();
    platform::SystemResult error;
    const QDateTime now = platform::lastWriteTime(path, &error);
    if (!now.isValid()) {
        // A file that is gone or cannot be read is told once, and the other
        // files are still checked.
        if (record.unreadableReported)
            return true;
        record.unreadableReported = true;
        host.fileUnreadable(platform::PlatformError(error, path).message());
        return !changedSince(generation);
    }
    record.unreadableReported = false;
    // Any difference is a change, an earlier time too (an older version put
    // back), and so is a write within the same moment.
    const platform::FileStamp stamp = stampOf(record);
    if (now == record.LastWriteTime && stamp.valid() && record.stamp.unchangedAt(stamp))
        return true;
    // Taken before the copy: a copy that fails is tried again only after
    // the file changes again.
    record.LastWriteTime = now;
    record.stamp = stamp;

    // The record and the destinations may go while a box is open.
    const TAutoCopyFiles file = record;
    const QStringList destinations = AutoCopyPasteFoldas;
    bool failed = false;
    // The file as the copies read it, when they all read the same and it
    // did not change under them; else the next pass copies it again.
    std::optional<platform::FileStamp> copied;
    for (const QString &destination : destinations) {
        const platform::CopyOutcome outcome = copyTo(file, destination);
        if (outcome.done()) {
            const platform::FileStamp read =
                outcome.sourceChanged ? platform::FileStamp() : outcome.source;
            copied = !copied || copied->unchangedAt(read) ? read : platform::FileStamp();
            continue;
        }
        failed = true;
        host.copyFailed();
        if (changedSince(generation))
            return false;
    }
    if (copied)
        AutoCopyFiles[index].stamp = *copied;
    host.showResult(resultText(path, failed, QDateTime::currentDateTime()));
    return !changedSince(generation);
}

QString AutoCopyWatch::targetPath(const TAutoCopyFiles &file, const QString &destination)
{
    if (file.SourceDir.isEmpty())
        return targetOf(file.FileName, destination);
    // FileName begins with a separator unless SourceDir ends with one.
    QString rest = file.FileName;
    if (rest.startsWith(platform::pathSeparator()))
        rest.remove(0, 1);
    return platform::joinPath(targetOf(file.SourceDir, destination), rest);
}

platform::CopyOutcome AutoCopyWatch::copyTo(const TAutoCopyFiles &file, const QString &destination)
{
    const QString source = file.path();
    const QString target = targetPath(file, destination);
    // Below a watched folder the target's folders are made as needed; a
    // registered file goes into the destination only if it is there.
    const bool inFolder = !file.SourceDir.isEmpty();
    std::vector<MadeFolder> made;
    const Folder to = targetFolderOf(file, destination, made);
    const Folder from = Folder::open(platform::parentFolder(source));
    platform::CopyOutcome outcome;
    outcome.status = platform::CopyStatus::Failed;
    // A link inside a watched folder is copied as the link, a registered one
    // as what it points to, as a copy run does; the target is replaced only
    // by a complete copy.
    if (from.valid() && to.valid())
        outcome = platform::copyEntry(
            from, NativeName::fromText(platform::fileName(source)), EntryKind::Unknown, !inFolder,
            to, NativeName::fromText(platform::fileName(target)), platform::TargetRule::Replace);
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        const Folder sourceFolder = Folder::open(it->source);
        if (it->target.valid() && sourceFolder.valid())
            it->target.takePermissionsOf(sourceFolder);
    }
    return outcome;
}

QString AutoCopyWatch::resultText(const QString &path, bool failed, const QDateTime &when)
{
    return path +
           (failed ? QStringLiteral("のコピーに失敗しました。")
                   : QStringLiteral("をコピーしました。")) +
           QLatin1Char('(') + platform::dateTimeText(when) + QLatin1Char(')');
}
