#pragma once

#include "platform/FileCopy.h"
#include "platform/Folder.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

// One watched file; its full path is SourceDir followed by FileName.
struct TAutoCopyFiles {
    // The registered folder the file was found in, exactly as the operation
    // file holds it; empty for a registered file.
    QString SourceDir;
    // Inside a registered folder: the rest of the path, from the separator
    // after SourceDir on (such as "/sub/a.txt"); a registered file: its path.
    QString FileName;
    // The last-write time in local time when the file was last seen.
    QDateTime LastWriteTime;
    // The file could not be read and the user has been told so; told again
    // only after it has been read once more.
    bool unreadableReported = false;
    // The file as it was last seen, or as its copies read it: any other
    // stamp is a change, even within the same millisecond. Invalid after a
    // copy that the file changed under, so that the next pass copies again.
    platform::FileStamp stamp{};

    QString path() const { return SourceDir + FileName; }
};

// What a watch pass needs from whoever shows it. Each call may let events
// run (a box is modal), so the watch may be stopped or started anew meanwhile.
class AutoCopyHost {
public:
    virtual ~AutoCopyHost() = default;
    // The copy of a changed file into one destination failed.
    virtual void copyFailed() = 0;
    // The time of a watched file cannot be read; `text` names the file and
    // the system's reason.
    virtual void fileUnreadable(const QString &text) = 0;
    // The outcome of the file just copied, as the result label shows it.
    virtual void showResult(const QString &text) = 0;
};

// The auto-copy watch, owned by the main window: the files of one operation
// with their last-write times, its destinations, and the pass that copies
// changed files into every destination.
//
// A pass lets no events run of its own; only the boxes of its host do. What
// runs inside them (a change of selection, a save, the box switched off and
// on again) may stop the watch or start it anew: the pass then ends at once,
// leaving the new watch as it finds it. A pass never nests in another.
class AutoCopyWatch {
public:
    // The millisecond tick count; tests put a clock of their own here.
    using TickSource = std::function<quint32()>;

    static constexpr qint32 MaxFiles = 100;
    static constexpr qint64 PassSpacingMs = 30000;

    AutoCopyWatch();
    explicit AutoCopyWatch(TickSource ticks);

    void setTickSource(TickSource ticks) { m_ticks = std::move(ticks); }

    // Watches the files of an operation: every file at any depth of each
    // existing folder of `CopyFiles`, then each existing file, in that order;
    // entries that are neither count nothing. Keeps `PasteFoldas` as given.
    // False when more than MaxFiles files were found: nothing is watched.
    bool start(const QStringList &CopyFiles, const QStringList &PasteFoldas);
    // Watches nothing.
    void stop();

    // Whether a tick may start a pass: none is running, none is held, and
    // more than PassSpacingMs have passed since the last one began (on the
    // wrapping 32-bit difference of tick counts, either way).
    bool due() const;
    // Checks every watched file and copies the changed ones into every
    // destination. Does nothing while a pass runs.
    void runPass(AutoCopyHost &host);

    // Holds passes back while it lives: for work that a pass must not
    // change under it (a run that deletes what it has copied).
    class Hold {
    public:
        explicit Hold(AutoCopyWatch &watch) : m_watch(watch) { ++m_watch.m_holds; }
        ~Hold() { --m_watch.m_holds; }
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        AutoCopyWatch &m_watch;
    };
    bool held() const { return m_holds > 0; }

    const QList<TAutoCopyFiles> &autoCopyFiles() const { return AutoCopyFiles; }
    qint32 autoCopyFilesCount() const { return AutoCopyFilesCount; }
    const QStringList &autoCopyPasteFoldas() const { return AutoCopyPasteFoldas; }
    quint32 autoCopyCheckTime() const { return AutoCopyCheckTime; }
    bool isChecking() const { return AutoCopyChecking; }

    // Where a file of the watch goes in `destination`: where a copy run puts
    // it, below the watched folder's own name when it was found in one.
    static QString targetPath(const TAutoCopyFiles &file, const QString &destination);
    // The result label's text for the file `path` copied at `when`.
    static QString resultText(const QString &path, bool failed, const QDateTime &when);

private:
    // Checks the file of record `index`; false when the watch changed under
    // the pass while its host had a box open.
    bool checkFile(qsizetype index, AutoCopyHost &host);
    // Copies one changed file into one destination; false when it failed.
    static platform::CopyOutcome copyTo(const TAutoCopyFiles &file, const QString &destination);
    bool changedSince(quint64 generation) const { return m_generation != generation; }

    QList<TAutoCopyFiles> AutoCopyFiles;
    qint32 AutoCopyFilesCount = 0;
    QStringList AutoCopyPasteFoldas;
    quint32 AutoCopyCheckTime = 0;
    bool AutoCopyChecking = false;

    TickSource m_ticks;
    quint64 m_generation = 0; // counts every start and stop
    int m_holds = 0;
};
