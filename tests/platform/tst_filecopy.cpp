/*
 * Exercises copying of files, links, FIFOs and folder entries, and the write-out of folders to
 * disk, against real file systems. Each test builds its tree in its own TestDir, runs a copy, and
 * then looks at the outcome as well as at what the disk holds: content, mode, times, and the names
 * left in the target folder, where a stray temporary file would show. ProgressLog serves both as
 * recorder and as hook: its callback notes reports, and can cancel a copy or change the disk in
 * the middle of one. OtherFileSystem supplies a second file system for copies that cross a
 * boundary or run out of space. Tests that need a privilege or a feature the machine lacks skip
 * themselves.
 */
#include "platform/FileCopy.h"
#include "platform/PlatformError.h"
#include "support/AccessRules.h"
#include "support/TestDir.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>
#include <optional>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::CopyStatus;

namespace {

// Describes the entry itself, so a link is reported as a link and a dangling one still counts as
// present. Gives nullopt when lstat fails, for instance because nothing has that name.
std::optional<struct stat> lstatOf(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return st;
}

// Sets only the modification time. A link is not followed, so its own time would change and not
// that of the file it points to.
void setModified(const QString &path, time_t seconds, long nanoseconds)
{
    // The first element is the access time, which UTIME_OMIT in the nanosecond field leaves as it
    // is, whatever the seconds say. The second is the modification time.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {seconds, nanoseconds}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

// Entries of `folder`, hidden ones included: shows leftover temporary files.
QStringList entriesOf(const QString &folder)
{
    // QDir::System is needed for FIFOs and dangling links, which QDir otherwise leaves out.
    // Sorting by name gives a fixed order, so the result can be compared with a literal list.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Every report of one copy.
struct ProgressLog {
    // Pairs of total and done, in the order they came in.
    QList<QPair<qint64, qint64>> calls;
    // Counted from 0. The default of -1 matches no call, since the index is taken after the call
    // was appended and is at least 0.
    int cancelAt = -1; // answer false at this call
    // Runs inside the copy, after the first report is recorded and before it is answered, so it
    // can change the disk at a known point of the copy.
    std::function<void()> onFirstCall;

    platform::CopyProgress callback()
    {
        // The lambda holds a pointer to this log, so the log must stay in place and outlive the
        // copy that uses the callback.
        return [this](qint64 total, qint64 done) {
            calls.append({total, done});
            if (calls.size() == 1 && onFirstCall)
                onFirstCall();
            // With cancelAt 2 the third call finds three entries, 3 - 1 equals 2, and the answer
            // is false; the calls before it got true.
            return calls.size() - 1 != cancelAt;
        };
    }
};

// A folder on a file system of its own: a small tmpfs mounted for the test
// where the machine allows it, else /dev/shm when that is another file
// system than the test folders (for copies across file systems only).
class OtherFileSystem {
public:
    // Pass needMount when the test depends on the size limit: /dev/shm is a second file system but
    // does not have the size asked for. When neither way works, path() stays empty and the caller
    // has to skip.
    OtherFileSystem(TestDir &dir, const QString &name, bool needMount, const char *size = "1m")
    {
        const QString folder = dir.folder(name);
        const QByteArray options = QByteArrayLiteral("size=") + size;
        // Mounting needs privileges, so a refusal is an expected result here and leads to the
        // fallback instead of failing the test.
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0,
                    options.constData()) == 0) {
            m_mounted = folder;
            m_path = folder;
        } else if (!needMount) {
            // QTemporaryDir fills in the XXXXXX and deletes the folder when m_shm is destroyed.
            m_shm = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/tst_filecopy-XXXXXX"));
            // Differing device numbers prove two file systems. If the test folders live in
            // /dev/shm too, the numbers are equal and m_path stays empty.
            struct stat a, b;
            if (m_shm->isValid() && ::stat("/dev/shm", &a) == 0 &&
                ::stat(QFile::encodeName(dir.path()).constData(), &b) == 0 && a.st_dev != b.st_dev)
                m_path = m_shm->path();
        }
    }
    // Tests declare this object after their TestDir, so it is destroyed first and the mount is
    // gone before the TestDir goes. MNT_DETACH takes the mount out of the tree even if something
    // in it is still in use.
    ~OtherFileSystem()
    {
        if (!m_mounted.isEmpty())
            ::umount2(QFile::encodeName(m_mounted).constData(), MNT_DETACH);
    }
    QString path() const { return m_path; } // empty when none could be had

private:
    QString m_path;
    // Set only after a successful mount, so that the destructor does not try to unmount the
    // /dev/shm fallback.
    QString m_mounted;
    std::unique_ptr<QTemporaryDir> m_shm;
};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table first, and the
// slot without the ending then runs once per row. Each run makes a fresh TestDir, so rows do not
// see each other's files.
class TestFileCopy : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keepsDataTimeAndMode_data();
    void keepsDataTimeAndMode();
    void reportsProgressOfLargeFile_data();
    void reportsProgressOfLargeFile();
    void overwritesExistingFile();
    void cancelLeavesNoTrace_data();
    void cancelLeavesNoTrace();
    void failIfExistsKeepsTarget_data();
    void failIfExistsKeepsTarget();
    void failIfExistsKeepsTargetThatAppearsMeanwhile();
    void reportsFailures_data();
    void reportsFailures();
    void reportsPermissionDenied_data();
    void reportsPermissionDenied();
    void diskFullLeavesNoPartialFile_data();
    void diskFullLeavesNoPartialFile();
    void followsLinkedSource();
    void copiesLinkAsLink();
    void durableWrite();
    void durableWriteWithoutDescriptors();
    void keepsAccessRulesAndAttributes_data();
    void keepsAccessRulesAndAttributes();
    void grantsNoMoreWhereRulesCannotBeKept_data();
    void grantsNoMoreWhereRulesCannotBeKept();
    void tellsSourceChangedDuringCopy();
    void copyEntryRulesAndKinds_data();
    void copyEntryRulesAndKinds();
    void copyEntryWithoutFolder_data();
    void copyEntryWithoutFolder();
};

// The name of the last row is 85 characters of three bytes each in UTF-8, which makes 255 bytes
// and leaves no room for a suffix.
void TestFileCopy::keepsDataTimeAndMode_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("mode");
    QTest::newRow("plain") << QStringLiteral("plain.txt") << 5000 << 0644;
    QTest::newRow("Japanese name") << QStringLiteral("報告書 第2版.txt") << 100 << 0600;
    QTest::newRow("executable") << QStringLiteral("run.sh") << 10 << 0755;
    // The mode has no write bit, yet the copy must still receive its data and its time.
    QTest::newRow("read-only") << QStringLiteral("固定.dat") << 10 << 0444;
    // Bits the creation mask takes away are set again.
    QTest::newRow("writable by all") << QStringLiteral("shared.txt") << 10 << 0666;
    // With size 0 the first and the last expected report are both (0, 0), so a single report
    // satisfies the test.
    QTest::newRow("empty") << QStringLiteral("空.dat") << 0 << 0640;
    // 255 bytes, the longest name: the temporary name must be shortened.
    QTest::newRow("longest name") << QString(85, QChar(0x9577)) << 1 << 0644;
}

void TestFileCopy::keepsDataTimeAndMode()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(int, mode);
    TestDir dir;
    const QByteArray data = randomData(size);
    const QString source = dir.file(QStringLiteral("src/") + name, data);
    // Done after the data is written, since writing would move the time again. The chmod that
    // follows changes only the status time, not this one.
    setModified(source, 1'500'000'000, 123'456'789);
    ::chmod(QFile::encodeName(source).constData(), mode_t(mode));
    const QString target = dir.folder(QStringLiteral("dst")) + QLatin1Char('/') + name;

    ProgressLog log;
    // The third argument says whether an existing target refuses the copy; here the name is free,
    // so true must not get in the way.
    const auto outcome = platform::copyFile(source, target, true, log.callback());

    QCOMPARE(outcome.status, CopyStatus::Done);
    QVERIFY(outcome.error.ok());
    QCOMPARE(contentOf(target), data);
    // Taken with lstat, so a link in the target's place would fail the check for a regular file.
    const auto st = lstatOf(target);
    QVERIFY(st && S_ISREG(st->st_mode));
    // 07777 drops the file type and keeps the permission bits together with set-user-ID,
    // set-group-ID and sticky.
    QCOMPARE(int(st->st_mode & 07777), mode);
    QCOMPARE(st->st_mtim.tv_sec, time_t(1'500'000'000));
    // Checks the full resolution: a time cut to microseconds would give 123456000 here and fail.
    QCOMPARE(st->st_mtim.tv_nsec, 123'456'789L);
    // The copy is the only entry, so no temporary file stayed behind.
    QCOMPARE(entriesOf(dir(QStringLiteral("dst"))), QStringList{name});
    // The contract for callers that draw a progress bar: one report with nothing done before the
    // data, and a last one with done equal to the total.
    QCOMPARE(log.calls.first(), qMakePair(qint64(size), qint64(0)));
    QCOMPARE(log.calls.last(), qMakePair(qint64(size), qint64(size)));
}

void TestFileCopy::reportsProgressOfLargeFile_data()
{
    QTest::addColumn<bool>("sourceElsewhere");
    QTest::addColumn<bool>("targetElsewhere");
    QTest::newRow("one file system") << false << false;
    // Across file systems the kernel refuses copy_file_range and the copy
    // falls back.
    QTest::newRow("from another file system") << true << false;
    QTest::newRow("to another file system") << false << true;
}

void TestFileCopy::reportsProgressOfLargeFile()
{
    QFETCH(bool, sourceElsewhere);
    QFETCH(bool, targetElsewhere);
    TestDir dir;
    // Any second file system will do for this test, so the fallback is allowed. 64m leaves ample
    // room for a file of about 20 MiB.
    OtherFileSystem other(dir, QStringLiteral("other"), false, "64m");
    // The row that stays on one file system runs even when no other could be had.
    if ((sourceElsewhere || targetElsewhere) && other.path().isEmpty())
        QSKIP("no second file system (tmpfs mount refused, /dev/shm on the same)");
    const QString sourceFolder = sourceElsewhere ? other.path() : dir.folder(QStringLiteral("src"));
    const QString targetFolder = targetElsewhere ? other.path() : dir.folder(QStringLiteral("dst"));
    const qint64 size = 20 * 1024 * 1024 + 123; // three chunks of the kernel copy
    const QByteArray data = randomData(size);
    const QString source = sourceFolder + QStringLiteral("/大きい.bin");
    {
        // The enclosing block closes the file at its end, which flushes the data before the copy
        // reads it.
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(data), size);
    }
    const QString target = targetFolder + QStringLiteral("/写し.bin");

    ProgressLog log;
    const auto outcome = platform::copyFile(source, target, true, log.callback());

    QCOMPARE(outcome.status, CopyStatus::Done);
    QVERIFY(contentOf(target) == data);
    // Only a lower bound, because the fallback between file systems may cut the data differently
    // from the kernel copy.
    QVERIFY2(log.calls.size() >= 3, qPrintable(QString::number(log.calls.size())));
    QCOMPARE(log.calls.first().second, 0);
    // The total stays the same throughout and the done count rises strictly, so a repeated or
    // backward report fails. Together with the check after the loop, the full size is reported
    // exactly once.
    for (qsizetype i = 0; i < log.calls.size(); ++i) {
        QCOMPARE(log.calls[i].first, size);
        if (i > 0)
            QVERIFY(log.calls[i].second > log.calls[i - 1].second);
    }
    QCOMPARE(log.calls.last().second, size);
}

// The target has its own mode and content beforehand, so the test shows that both are replaced by
// the source's and not merged or kept.
void TestFileCopy::overwritesExistingFile()
{
    TestDir dir;
    const QString source = dir.file(QStringLiteral("src/メモ.txt"), "new content");
    setModified(source, 1'600'000'000, 5);
    ::chmod(QFile::encodeName(source).constData(), 0640);
    const QString target = dir.file(QStringLiteral("dst/メモ.txt"), "old");
    ::chmod(QFile::encodeName(target).constData(), 0600);

    // No progress callback: the second attempt after the overwrite question.
    const auto outcome = platform::copyFile(source, target, false);

    QCOMPARE(outcome.status, CopyStatus::Done);
    QCOMPARE(contentOf(target), QByteArray("new content"));
    // 0640 is the source's mode; the old target had 0600.
    QCOMPARE(int(lstatOf(target)->st_mode & 07777), 0640);
    QCOMPARE(lstatOf(target)->st_mtim.tv_sec, time_t(1'600'000'000));
    QCOMPARE(entriesOf(dir(QStringLiteral("dst"))), QStringList{QStringLiteral("メモ.txt")});
}

void TestFileCopy::cancelLeavesNoTrace_data()
{
    // Also decides whether overwriting is allowed: only the rows with an old target permit it.
    QTest::addColumn<bool>("oldTarget");
    QTest::addColumn<int>("cancelAt");
    QTest::newRow("new target, mid-file") << false << 2;
    QTest::newRow("new target, first report") << false << 0;
    QTest::newRow("over an old target, mid-file") << true << 2;
    // Index 3 is the fourth report: one before the data and one after each of three chunks. All
    // data is copied by then, so the old target survives only if it is replaced after this report
    // was answered.
    QTest::newRow("over an old target, last report") << true << 3;
}

void TestFileCopy::cancelLeavesNoTrace()
{
    QFETCH(bool, oldTarget);
    QFETCH(int, cancelAt);
    TestDir dir;
    const QString source = dir.file(QStringLiteral("src/動画.bin"), randomData(20 * 1024 * 1024));
    // Only forms the path; nothing is created by this call.
    const QString target = dir(QStringLiteral("dst/動画.bin"));
    dir.folder(QStringLiteral("dst"));
    if (oldTarget) {
        dir.file(QStringLiteral("dst/動画.bin"), "old");
        // An old, fixed time: a target that was rewritten, even with the same content, would show
        // a newer one.
        setModified(target, 1'000'000'000, 0);
    }

    ProgressLog log;
    log.cancelAt = cancelAt;
    // With an old target present, failIfExists would refuse before the first report and there
    // would be nothing to cancel.
    const auto outcome = platform::copyFile(source, target, !oldTarget, log.callback());

    QCOMPARE(outcome.status, CopyStatus::Cancelled);
    // A cancel at index 2 leaves exactly three entries, at indexes 0, 1 and 2.
    QCOMPARE(log.calls.size(), cancelAt + 1); // no report after the cancel
    if (oldTarget) {
        QCOMPARE(contentOf(target), QByteArray("old"));
        QCOMPARE(lstatOf(target)->st_mtim.tv_sec, time_t(1'000'000'000));
        QCOMPARE(entriesOf(dir(QStringLiteral("dst"))), QStringList{QStringLiteral("動画.bin")});
    } else {
        QCOMPARE(entriesOf(dir(QStringLiteral("dst"))), QStringList());
    }
}

void TestFileCopy::failIfExistsKeepsTarget_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("file") << QStringLiteral("file");
    QTest::newRow("folder") << QStringLiteral("folder");
    // A test for existence that follows links would find nothing here, although the name is taken.
    QTest::newRow("dangling link") << QStringLiteral("link");
}

void TestFileCopy::failIfExistsKeepsTarget()
{
    QFETCH(QString, kind);
    TestDir dir;
    const QString source = dir.file(QStringLiteral("src/a.txt"), "new");
    const QString target = dir(QStringLiteral("dst/a.txt"));
    if (kind == QLatin1String("file"))
        dir.file(QStringLiteral("dst/a.txt"), "old");
    else if (kind == QLatin1String("folder"))
        dir.folder(QStringLiteral("dst/a.txt"));
    else
        dir.symlink(QStringLiteral("dst/a.txt"), dir(QStringLiteral("nowhere")));
    // Keeps only the file type, to show later that the folder or link was not swapped for a file.
    const mode_t kindBefore = lstatOf(target)->st_mode & S_IFMT;

    ProgressLog log;
    const auto outcome = platform::copyFile(source, target, true, log.callback());

    QCOMPARE(outcome.status, CopyStatus::TargetExists);
    QCOMPARE(outcome.error.code, EEXIST);
    QCOMPARE(outcome.error.errorText, platform::systemErrorText(EEXIST));
    QVERIFY(log.calls.isEmpty()); // refused before any data moves
    QCOMPARE(lstatOf(target)->st_mode & S_IFMT, kindBefore);
    if (kind == QLatin1String("file"))
        QCOMPARE(contentOf(target), QByteArray("old"));
    QCOMPARE(entriesOf(dir(QStringLiteral("dst"))), QStringList{QStringLiteral("a.txt")});
}

// Covers the gap between the check at the start and the moment the copy gets its name. The target
// is free at first and taken by the time the data is written.
void TestFileCopy::failIfExistsKeepsTargetThatAppearsMeanwhile()
{
    TestDir dir;
    const QString source = dir.file(QStringLiteral("src/a.txt"), randomData(100000));
    const QString target = dir(QStringLiteral("dst/a.txt"));
    dir.folder(QStringLiteral("dst"));

    ProgressLog log;
    // The first report comes after the early check has passed, so only the final step can still
    // notice this file. It must refuse there rather than replace it.
    log.onFirstCall = [&] { dir.file(QStringLiteral("dst/a.txt"), "someone else's"); };
    const auto outcome = platform::copyFile(source, target, true, log.callback());

    QCOMPARE(outcome.status, CopyStatus::TargetExists);
    QCOMPARE(contentOf(target), QByteArray("someone else's"));
    QCOMPARE(entriesOf(dir(QStringLiteral("dst"))), QStringList{QStringLiteral("a.txt")});
}

// Paths are relative to the test folder, and every row runs on the same tree, so only the chosen
// pair decides which error comes.
void TestFileCopy::reportsFailures_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("error");
    QTest::newRow("source vanished") << "src/gone.txt"
                                     << "dst/gone.txt" << ENOENT;
    QTest::newRow("target folder missing") << "src/a.txt"
                                           << "無い/a.txt" << ENOENT;
    QTest::newRow("source is a folder") << "src/sub"
                                        << "dst/sub" << EISDIR;
    QTest::newRow("target is a folder") << "src/a.txt"
                                        << "dst/sub" << EISDIR;
    // Opening a FIFO to read normally waits for a writer, and none exists here, so the copy has to
    // turn it down without blocking on it.
    QTest::newRow("source is a FIFO") << "src/fifo"
                                      << "dst/fifo" << ENOTSUP;
}

void TestFileCopy::reportsFailures()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(int, error);
    TestDir dir;
    dir.file(QStringLiteral("src/a.txt"), "a");
    dir.folder(QStringLiteral("src/sub"));
    dir.folder(QStringLiteral("dst/sub"));
    QCOMPARE(::mkfifo(QFile::encodeName(dir(QStringLiteral("src/fifo"))).constData(), 0600), 0);

    ProgressLog log;
    // Overwrite allowed, so that only the failure itself can refuse.
    const auto outcome = platform::copyFile(dir(source), dir(target), false, log.callback());

    QCOMPARE(outcome.status, CopyStatus::Failed);
    QCOMPARE(outcome.error.code, error);
    QCOMPARE(outcome.error.errorText, platform::systemErrorText(error));
    // A folder in the target's place may refuse only once the data is copied.
    if (error != EISDIR || source == QLatin1String("src/sub"))
        QVERIFY(log.calls.isEmpty());
    // The folder that was there before is the only entry, whichever step refused.
    QCOMPARE(entriesOf(dir(QStringLiteral("dst"))), QStringList{QStringLiteral("sub")});
    // A folder as target is an error, not a place to copy into.
    QVERIFY(entriesOf(dir(QStringLiteral("dst/sub"))).isEmpty());
}

void TestFileCopy::reportsPermissionDenied_data()
{
    QTest::addColumn<bool>("readOnlyTarget");
    QTest::newRow("read-only target folder") << false;
    // The target folder stays writable in this row, and a rename over the file would need no more
    // than that. The refusal must therefore come from the permissions of the file itself.
    QTest::newRow("read-only target file") << true;
}

void TestFileCopy::reportsPermissionDenied()
{
    QFETCH(bool, readOnlyTarget);
    // Root passes permission checks, so the copy would succeed and the expected EACCES would not
    // come.
    if (::geteuid() == 0)
        QSKIP("root ignores permissions");
    TestDir dir;
    const QString source = dir.file(QStringLiteral("src/a.txt"), "new");
    const QString folder = dir.folder(QStringLiteral("dst"));
    const QString target = dir(QStringLiteral("dst/a.txt"));
    if (readOnlyTarget) {
        dir.file(QStringLiteral("dst/a.txt"), "old");
        ::chmod(QFile::encodeName(target).constData(), 0444);
    } else {
        ::chmod(QFile::encodeName(folder).constData(), 0555);
    }

    // The folder's mode is put back right after the copy and before the checks: a failed QCOMPARE
    // leaves the function at once, and the folder would remain read-only.
    const auto outcome = platform::copyFile(source, target, false);
    ::chmod(QFile::encodeName(folder).constData(), 0755);

    QCOMPARE(outcome.status, CopyStatus::Failed);
    QCOMPARE(outcome.error.code, EACCES);
    QCOMPARE(outcome.error.errorText, platform::systemErrorText(EACCES));
    // In the row without an old target the file does not exist, and its content is expected to
    // read as empty.
    QCOMPARE(contentOf(target), readOnlyTarget ? QByteArray("old") : QByteArray());
    QCOMPARE(entriesOf(folder).size(), readOnlyTarget ? 1 : 0);
}

void TestFileCopy::diskFullLeavesNoPartialFile_data()
{
    QTest::addColumn<bool>("oldTarget");
    QTest::newRow("new target") << false;
    QTest::newRow("over an old target") << true;
}

void TestFileCopy::diskFullLeavesNoPartialFile()
{
    QFETCH(bool, oldTarget);
    TestDir dir;
    // The mount is required because the limit is the point: 2 MiB of data cannot fit into 1 MiB.
    OtherFileSystem small(dir, QStringLiteral("small"), true, "1m");
    if (small.path().isEmpty())
        QSKIP("cannot mount a tmpfs here");
    const QString source = dir.file(QStringLiteral("src/big.bin"), randomData(2 * 1024 * 1024));
    const QString target = small.path() + QStringLiteral("/big.bin");
    // The old file takes up space on the small file system as well, and must still be whole after
    // the copy has failed.
    if (oldTarget) {
        QFile f(target);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }

    const auto outcome = platform::copyFile(source, target, false);

    QCOMPARE(outcome.status, CopyStatus::Failed);
    QCOMPARE(outcome.error.code, ENOSPC);
    QCOMPARE(outcome.error.errorText, platform::systemErrorText(ENOSPC));
    // The old content survives only if the new data goes elsewhere first and replaces the target
    // once it is complete.
    if (oldTarget) {
        QCOMPARE(contentOf(target), QByteArray("old"));
        QCOMPARE(entriesOf(small.path()), QStringList{QStringLiteral("big.bin")});
    } else {
        QCOMPARE(entriesOf(small.path()), QStringList());
    }
}

void TestFileCopy::followsLinkedSource()
{
    TestDir dir;
    const QString real = dir.file(QStringLiteral("src/本体.txt"), "data");
    setModified(real, 1'400'000'000, 0);
    const QString link = dir.symlink(QStringLiteral("src/link.txt"), real);
    const QString target = dir.folder(QStringLiteral("dst")) + QStringLiteral("/link.txt");

    QCOMPARE(platform::copyFile(link, target, true).status, CopyStatus::Done);

    const auto st = lstatOf(target);
    // lstat would show a link if the link had been copied instead of the file behind it.
    QVERIFY(st && S_ISREG(st->st_mode));
    QCOMPARE(contentOf(target), QByteArray("data"));
    // This time was set on the real file. The link was made just now and has a recent time of its
    // own, so taking that one would fail.
    QCOMPARE(st->st_mtim.tv_sec, time_t(1'400'000'000));
}

void TestFileCopy::copiesLinkAsLink()
{
    TestDir dir;
    // The link's destination is relative and does not exist, so the copy must work without
    // resolving it.
    const QString link = dir.symlink(QStringLiteral("src/リンク"), QStringLiteral("../相対/先"));
    const QString target = dir.folder(QStringLiteral("dst")) + QStringLiteral("/リンク");

    QCOMPARE(platform::copySymlink(link, target, true).status, CopyStatus::Done);
    QVERIFY(S_ISLNK(lstatOf(target)->st_mode));
    // symLinkTarget gives an absolute path, worked out from the link's folder. The two results
    // agree because src and dst are siblings, so ../ leads to the same place from both.
    QCOMPARE(QFile::symLinkTarget(target), QFile::symLinkTarget(link));

    // A second copy meets the first one.
    const auto refused = platform::copySymlink(link, target, true);
    QCOMPARE(refused.status, CopyStatus::TargetExists);

    // Overwriting replaces a file, and a plain file is no link to copy.
    const QString file = dir.file(QStringLiteral("dst/file"), "x");
    QCOMPARE(platform::copySymlink(link, file, false).status, CopyStatus::Done);
    QVERIFY(S_ISLNK(lstatOf(file)->st_mode));
    QCOMPARE(platform::copySymlink(dir.file(QStringLiteral("src/plain")),
                                   dir(QStringLiteral("dst/plain")), false)
                 .error.code,
             EINVAL);
    // The refused copy of the plain file left no entry behind.
    QCOMPARE(entriesOf(dir(QStringLiteral("dst"))),
             (QStringList{QStringLiteral("file"), QStringLiteral("リンク")}));
}

// The file systems written are held open: a folder removed or renamed after
// it was written into is still written out, as its file system is.
void TestFileCopy::durableWrite()
{
    TestDir dir;
    dir.file(QStringLiteral("一/コピー.txt"), "x");
    const QString two = dir.folder(QStringLiteral("二"));
    platform::DurableWrite write;
    QVERIFY(write.empty());
    // The Folder passed in is a temporary that is gone after this statement, so the write has to
    // hold the folder by itself. The path goes along for naming a folder that failed.
    write.add(platform::Folder::open(dir(QStringLiteral("一"))), dir(QStringLiteral("一")));
    write.add(platform::Folder::open(two), two);
    QVERIFY(!write.empty());
    // Removed after it was added and before the write-out starts, so its path no longer leads
    // anywhere when the work begins.
    QVERIFY(QDir(two).removeRecursively());
    write.start();
    // The result is read only after the wait has succeeded; the limit of a minute keeps a stuck
    // write-out from hanging the test run.
    QVERIFY(write.wait(60'000));
    QVERIFY(write.result().ok());
    QCOMPARE(write.failedFolder(), QString());
}

// A folder written into that cannot be held for the write-out (no
// descriptor left) fails the write: its file system would not be written
// out, and a move must not delete its sources.
void TestFileCopy::durableWriteWithoutDescriptors()
{
    TestDir dir;
    const QString folder = dir.folder(QStringLiteral("一"));
    // Opened while descriptors are still to be had, so that only the attempt inside add() meets
    // the limit.
    const platform::Folder open = platform::Folder::open(folder);
    QVERIFY(open.valid());
    platform::DurableWrite write;
    rlimit saved{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    // Caps the soft limit so that the loop below ends after at most 256 descriptors: 1024 becomes
    // 256, while 100 stays 100. The hard limit is untouched, which allows the soft one to be
    // raised again without privileges.
    low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> taken;
    // Opens until the process has no descriptor left, which is when open() fails and the loop
    // ends.
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        taken.push_back(fd);
    // Nothing is reported at this point; the failure has to be remembered until the result is
    // asked for.
    write.add(open, folder);
    // Descriptors and limit are given back before the write-out starts, so the error seen later
    // stems from add(). It also comes before the next check, which would leave the function if it
    // failed.
    for (const int fd : taken)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    // The folder counts as added although it could not be held. Otherwise a caller that skips an
    // empty write would miss the failure.
    QVERIFY(!write.empty());
    write.start();
    QVERIFY(write.wait(60'000));
    QCOMPARE(write.result().kind, platform::ErrorKind::Other);
    // EMFILE is the error of the failed add(), kept through start() and wait().
    QCOMPARE(write.result().code, EMFILE);
    QCOMPARE(write.failedFolder(), folder);
}

void TestFileCopy::keepsAccessRulesAndAttributes_data()
{
    QTest::addColumn<bool>("failIfExists"); // the named temporary file, else the unnamed one
    QTest::addColumn<int>("mode");
    QTest::newRow("unnamed file") << false << 0600;
    QTest::newRow("named temporary file") << true << 0600;
    // Setting a user attribute needs write permission on the copy.
    QTest::newRow("read-only") << false << 0400;
}

// A file shared with one user by an ACL keeps the ACL, its mode and its
// user attributes, as cp -a keeps them.
void TestFileCopy::keepsAccessRulesAndAttributes()
{
    using namespace access_rules;
    QFETCH(bool, failIfExists);
    QFETCH(int, mode);
    TestDir dir;
    const QString source = dir.file(QStringLiteral("src/共有.txt"), "shared");
    // Attributes are set before the chmod, since the 0400 row takes away the write permission that
    // setting them needs.
    QVERIFY(setAttribute(source, "user.xdg.comment", "コメント"));
    QVERIFY(setAttribute(source, "user.empty", QByteArray()));
    ::chmod(QFile::encodeName(source).constData(), mode_t(mode));
    if (!setAcl(source, QStringLiteral("u:%1:r").arg(otherUser())))
        QSKIP("no ACLs here (setfacl missing?)");
    // Read back from the source and compared as a whole with the copy's ACL below, so an entry too
    // many fails as well as a missing one.
    const QByteArray acl = aclOf(source);
    // Makes sure the source really has the extra entry; otherwise two plain ACLs could match and
    // prove nothing.
    QVERIFY(acl.contains("user:65534:r--"));
    // Read again after the ACL was set, because the mode's group bits then show the mask: 0600
    // with a user entry of r appears as 0640.
    const int sourceMode = modeOf(source);
    const QString target = dir.folder(QStringLiteral("dst")) + QStringLiteral("/共有.txt");

    const auto outcome = platform::copyFile(source, target, failIfExists);

    QCOMPARE(outcome.status, CopyStatus::Done);
    QVERIFY(!outcome.attributesLost);
    QCOMPARE(contentOf(target), QByteArray("shared"));
    QCOMPARE(aclOf(target), acl);
    QCOMPARE(modeOf(target), sourceMode);
    QCOMPARE(attributeOf(target, "user.xdg.comment"), QByteArray("コメント"));
    QCOMPARE(attributeOf(target, "user.empty"), QByteArray());
}

void TestFileCopy::grantsNoMoreWhereRulesCannotBeKept_data()
{
    QTest::addColumn<bool>("failIfExists");
    QTest::addColumn<QString>("acl");
    QTest::addColumn<int>("expectedMode");
    QTest::addColumn<bool>("attribute");
    // The mode's group bits are the mask (r): the group itself has none.
    QTest::newRow("unnamed file") << false << QStringLiteral("u:65534:r") << 0600 << false;
    QTest::newRow("named temporary file") << true << QStringLiteral("u:65534:r") << 0600 << false;
    // The group has rw but the mask allows only r, so what it really gets is r, which gives 0640.
    // Copying the group entry alone would have given 0660.
    QTest::newRow("group within the mask")
        << false << QStringLiteral("u:65534:rw,g::rw,m::r") << 0640 << false;
    // No ACL is involved, so the mode carries over as 0600, and the lost attribute alone must set
    // attributesLost.
    QTest::newRow("user attribute only") << false << QString() << 0600 << true;
}

// A target file system without ACLs or attributes: the copy is no wider
// than the source, at no moment, and the outcome says what was lost.
void TestFileCopy::grantsNoMoreWhereRulesCannotBeKept()
{
    using namespace access_rules;
    QFETCH(bool, failIfExists);
    QFETCH(QString, acl);
    QFETCH(int, expectedMode);
    QFETCH(bool, attribute);
    TestDir dir;
    const NoAttributesFileSystem plain(dir.folder(QStringLiteral("ramfs")));
    if (plain.path().isEmpty())
        QSKIP("cannot mount a ramfs here (root only)");
    const QString source = dir.file(QStringLiteral("src/a.txt"), randomData(3 * 1024 * 1024));
    ::chmod(QFile::encodeName(source).constData(), 0600);
    if (!acl.isEmpty())
        QVERIFY(setAcl(source, acl));
    if (attribute)
        QVERIFY(setAttribute(source, "user.xdg.origin.url", "https://example.org/"));
    const QString target = plain.path() + QStringLiteral("/a.txt");

    // Whatever shows in the target's folder while the data is written.
    int widest = 0;
    ProgressLog log;
    // Collects the permission bits of whatever is visible at the first report. An unnamed
    // temporary file does not show, so widest stays 0 in those rows.
    log.onFirstCall = [&] {
        for (const QString &name : entriesOf(plain.path()))
            widest |= modeOf(plain.path() + QLatin1Char('/') + name);
    };
    const auto outcome = platform::copyFile(source, target, failIfExists, log.callback());

    QCOMPARE(outcome.status, CopyStatus::Done);
    QVERIFY(outcome.attributesLost);
    QCOMPARE(contentOf(target), contentOf(source));
    QCOMPARE(modeOf(target), expectedMode);
    // Any bit beyond the final mode fails: with 0600 expected, a temporary file of 0640 would
    // leave 0040.
    QCOMPARE(widest & ~expectedMode, 0);
}

// The source is looked at again after its data: a write meanwhile is told.
void TestFileCopy::tellsSourceChangedDuringCopy()
{
    TestDir dir;
    const QString source = dir.file(QStringLiteral("src/log.txt"), randomData(64 * 1024));
    const QString target = dir.folder(QStringLiteral("dst")) + QStringLiteral("/log.txt");

    // A copy with nobody writing comes first, to show that the flag is not simply set every time.
    auto outcome = platform::copyFile(source, target, false);
    QCOMPARE(outcome.status, CopyStatus::Done);
    QVERIFY(!outcome.sourceChanged);

    ProgressLog log;
    log.onFirstCall = [&] {
        // Rewritten in place, same size, within the same moment.
        QFile f(source);
        // ReadWrite does not truncate, so the nine bytes replace the start of the file and its
        // size stays 65536. Comparing sizes would not reveal the change.
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.write("rewritten");
    };
    outcome = platform::copyFile(source, target, false, log.callback());
    // A changed source does not fail the copy; it is told apart from a failure by the flag alone.
    QCOMPARE(outcome.status, CopyStatus::Done);
    QVERIFY(outcome.sourceChanged);
}

void TestFileCopy::copyEntryRulesAndKinds_data()
{
    QTest::addColumn<QString>("kind");      // of the source: file, link or fifo
    QTest::addColumn<int>("rule");          // platform::TargetRule
    QTest::addColumn<bool>("taken");        // a file of the target's name is there
    QTest::addColumn<int>("status");        // platform::CopyStatus
    QTest::addColumn<QStringList>("names"); // in the target folder afterwards
    using Rule = platform::TargetRule;
    // Six rows for each of the three kinds, which makes 18. Rule and status travel through the
    // table as int and are compared or cast back in the test.
    for (const char *kind : {"file", "link", "fifo"}) {
        const auto row = [&](const char *rule, Rule r, bool taken, CopyStatus status,
                             QStringList names) {
            QTest::addRow("%s, %s%s", kind, rule, taken ? ", name taken" : "")
                << QString::fromLatin1(kind) << int(r) << taken << int(status) << names;
        };
        // Also the right list where the copy is refused, since the old file then keeps the name.
        const QStringList one = {QStringLiteral("入.x")};
        // In name order, where the opening bracket sorts before the dot.
        const QStringList two = {QStringLiteral("入(1).x"), QStringLiteral("入.x")};
        row("replace", Rule::Replace, false, CopyStatus::Done, one);
        row("replace", Rule::Replace, true, CopyStatus::Done, one);
        row("fail if exists", Rule::FailIfExists, false, CopyStatus::Done, one);
        row("fail if exists", Rule::FailIfExists, true, CopyStatus::TargetExists, one);
        row("numbered", Rule::Numbered, false, CopyStatus::Done, one);
        row("numbered", Rule::Numbered, true, CopyStatus::Done, two);
    }
}

// The entry copy the copy run uses, over each rule for a taken or free name
// and each kind of entry a tree holds: a copy gets the name the rule gives,
// keeps its kind, and an existing file is replaced only under Replace.
void TestFileCopy::copyEntryRulesAndKinds()
{
    QFETCH(QString, kind);
    QFETCH(int, rule);
    QFETCH(bool, taken);
    QFETCH(int, status);
    QFETCH(QStringList, names);
    TestDir dir;
    const QString from = dir.folder(QStringLiteral("from"));
    const QString to = dir.folder(QStringLiteral("to"));
    const QString source = from + QStringLiteral("/入.x");
    if (kind == QLatin1String("file"))
        dir.file(QStringLiteral("from/入.x"), "data");
    else if (kind == QLatin1String("link"))
        dir.symlink(QStringLiteral("from/入.x"), QStringLiteral("somewhere"));
    else
        QVERIFY(::mkfifo(QFile::encodeName(source).constData(), 0640) == 0);
    if (taken)
        dir.file(QStringLiteral("to/入.x"), "old");

    const platform::Folder fromFolder = platform::Folder::open(from);
    const platform::Folder toFolder = platform::Folder::open(to);
    const platform::NativeName name = platform::NativeName::fromText(QStringLiteral("入.x"));
    // Number 0 gives the plain name and 1 gives the name with (1), the one expected when the plain
    // name is taken. It is passed under every rule, though only the numbered rows expect another
    // name.
    const platform::NameCandidate candidate = [](quint64 n) {
        return platform::NativeName::fromText(n == 0 ? QStringLiteral("入.x")
                                                     : QStringLiteral("入(%1).x").arg(n));
    };
    // The kind is passed as Unknown, so the copy must find out by itself whether it has a file, a
    // link or a FIFO before it.
    const platform::CopyOutcome outcome =
        platform::copyEntry(fromFolder, name, platform::EntryKind::Unknown, false, toFolder, name,
                            platform::TargetRule(rule), candidate);
    QCOMPARE(int(outcome.status), status);
    QCOMPARE(QDir(to).entryList(
                 QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
             names);
    // Reached only by the rows that refuse a taken name; nothing was written, so there is no copy
    // to examine.
    if (!outcome.done()) {
        QCOMPARE(contentOf(to + QStringLiteral("/入.x")), QByteArray("old"));
        return;
    }
    // The copy has the source's kind, under the name the rule gave it.
    const QString copy = to + u'/' + outcome.written.text();
    // The link's destination does not exist, so only a look at the link itself can find the copy.
    const std::optional<struct stat> st = lstatOf(copy);
    QVERIFY(st);
    // Content is compared for a file, the destination for a link. That one was given as a bare
    // name, so it resolves against the folder the copy lies in.
    if (kind == QLatin1String("file"))
        QCOMPARE(contentOf(copy), QByteArray("data"));
    else if (kind == QLatin1String("link"))
        QCOMPARE(QFile::symLinkTarget(copy), to + QStringLiteral("/somewhere"));
    else
        QVERIFY(S_ISFIFO(st->st_mode));
    QVERIFY(outcome.target.valid);
    // Describes an entry that had to give way, so it is valid only where Replace met a taken name.
    QCOMPARE(outcome.replaced.valid, taken && rule == int(platform::TargetRule::Replace));
    if (taken && rule == int(platform::TargetRule::Numbered))
        QCOMPARE(contentOf(to + QStringLiteral("/入.x")), QByteArray("old"));
}

void TestFileCopy::copyEntryWithoutFolder_data()
{
    QTest::addColumn<bool>("targetGone"); // else the folder to copy from is gone
    QTest::newRow("folder to copy from gone") << false;
    QTest::newRow("folder to copy into gone") << true;
}

// A folder that could not be opened (gone meanwhile) fails the copy as not
// found, and nothing is written anywhere.
void TestFileCopy::copyEntryWithoutFolder()
{
    QFETCH(bool, targetGone);
    TestDir dir;
    dir.file(QStringLiteral("here/a.txt"), "data");
    const platform::Folder here = platform::Folder::open(dir(QStringLiteral("here")));
    // Nothing of that name was created, so the open fails and yields a Folder that is not valid,
    // as a folder removed meanwhile would.
    const platform::Folder gone = platform::Folder::open(dir(QStringLiteral("gone")));
    QVERIFY(here.valid());
    QVERIFY(!gone.valid());
    const platform::NativeName a = platform::NativeName::fromText(QStringLiteral("a.txt"));
    const platform::NativeName b = platform::NativeName::fromText(QStringLiteral("b.txt"));

    // When the source folder is the missing one, the copy goes to another name, so a file created
    // by mistake would show next to a.txt instead of hiding behind it.
    const platform::CopyOutcome outcome =
        targetGone ? platform::copyEntry(here, a, platform::EntryKind::Unknown, false, gone, a,
                                         platform::TargetRule::Replace)
                   : platform::copyEntry(gone, a, platform::EntryKind::Unknown, false, here, b,
                                         platform::TargetRule::Replace);

    QCOMPARE(outcome.status, CopyStatus::Failed);
    QCOMPARE(outcome.error.kind, platform::ErrorKind::NotFound);
    QCOMPARE(outcome.error.code, ENOENT);
    // The remaining folder is the source in one row and the target in the other; either way it
    // must look as it did before.
    QCOMPARE(entriesOf(dir(QStringLiteral("here"))), QStringList{QStringLiteral("a.txt")});
    QCOMPARE(contentOf(dir(QStringLiteral("here/a.txt"))), QByteArray("data"));
}

// Runs with a QCoreApplication, so no display is needed. The moc file is included because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFileCopy)
#include "tst_filecopy.moc"
