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
        m_files.append({sourceDir, sourceDir.isEmpty() ? path : path.mid(sourceDir.size()), time});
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
        host.fileUnreadable(platform::PlatformError::fromErrno(error.error, path).message());
        return !changedSince(generation);
    }
    record.unreadableReported = false;
    // Any difference is a change, an earlier time too (an older version put back).
    if (now == record.LastWriteTime)
        return true;
    // Taken before the copy: a copy that fails is tried again only after
    // the file changes again.
    record.LastWriteTime = now;

    // The record and the destinations may go while a box is open.
    const TAutoCopyFiles file = record;
    const QStringList destinations = AutoCopyPasteFoldas;
    bool failed = false;
    for (const QString &destination : destinations) {
        if (copyTo(file, destination))
            continue;
        failed = true;
        host.copyFailed();
        if (changedSince(generation))
            return false;
    }
    host.showResult(resultText(path, failed, QDateTime::currentDateTime()));
    return !changedSince(generation);
}

QString AutoCopyWatch::targetPath(const TAutoCopyFiles &file, const QString &destination)
{
    if (file.SourceDir.isEmpty())
        return targetOf(file.FileName, destination);
    return targetOf(file.SourceDir, destination) + file.FileName;
}

bool AutoCopyWatch::copyTo(const TAutoCopyFiles &file, const QString &destination)
{
    const QString source = file.path();
    const QString target = targetPath(file, destination);
    const QString targetFolder = platform::parentFolder(target);
    // Below a watched folder the target's folders are made as needed; a
    // registered file goes into the destination only if it is there.
    const bool inFolder = !file.SourceDir.isEmpty();
    if (inFolder && !platform::directoryExists(targetFolder) &&
        !platform::forceDirectories(targetFolder).ok())
        return false;
    const Folder from = Folder::open(platform::parentFolder(source));
    const Folder to = Folder::open(targetFolder);
    if (!from.valid() || !to.valid())
        return false;
    // A link inside a watched folder is copied as the link, a registered one
    // as what it points to, as a copy run does; the target is replaced only
    // by a complete copy.
    const platform::CopyOutcome outcome = platform::copyEntry(
        from, NativeName::fromText(platform::fileName(source)), EntryKind::Unknown, !inFolder, to,
        NativeName::fromText(platform::fileName(target)), platform::TargetRule::Replace);
    return outcome.done();
}

QString AutoCopyWatch::resultText(const QString &path, bool failed, const QDateTime &when)
{
    return path +
           (failed ? QStringLiteral("のコピーに失敗しました。")
                   : QStringLiteral("をコピーしました。")) +
           QLatin1Char('(') + platform::dateTimeText(when) + QLatin1Char(')');
}
