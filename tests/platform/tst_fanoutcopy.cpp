/*
 * Exercises platform::copyEntryToTargets and platform::FanOutPool on real temporary folders,
 * checking what ends up on disk as well as the outcomes reported. The direct tests build a source
 * with makeSource, open numbered destination folders through Targets, adjust rules or names, run
 * one copy and match outcome i with target i. The pool tests write many sources, submit jobs
 * tagged with the source's index and take results until pending() reaches zero. Targets and jobs
 * hold pointers to Folder objects living in the test function, so those objects must outlive the
 * copy. Some cases are skipped or left out depending on the platform, privileges or available
 * disks.
 */
#include "platform/FanOutCopy.h"
#include "support/TestDir.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QMap>
#include <QTest>

#include <cerrno>
#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using platform::CopyStatus;
using platform::CopyTarget;
using platform::Folder;
using platform::NativeName;
using platform::TargetRule;

namespace {

// Being qint64, it makes products such as 40 * MiB 64-bit as well, which is the type the "size"
// columns are declared with; QtTest does not accept a row value whose type differs from its
// column.
constexpr qint64 MiB = 1024 * 1024;

NativeName nameOf(const char *name)
{
    return NativeName::fromText(QString::fromLatin1(name));
}

// Hidden and system entries are listed so that a temporary file left by a copy shows up. The
// result is sorted and omits "." and "..", so callers can compare it directly with an expected
// list, and an empty folder gives an empty list.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The bytes this process has read through read calls so far, or -1 where
// the system does not tell (Wine counts nothing).
qint64 bytesRead()
{
#ifdef Q_OS_WIN
    IO_COUNTERS counters;
    if (!::GetProcessIoCounters(::GetCurrentProcess(), &counters) ||
        counters.ReadTransferCount == 0)
        return -1;
    return qint64(counters.ReadTransferCount);
#else
    // rchar counts bytes handed out by read calls even when they come from the page cache, so a
    // second pass over a cached source still shows. The count covers the whole process, so callers
    // take the difference around the copy.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        // The 6 skips "rchar:" itself; "rchar: 4096" leaves " 4096", which is trimmed and parsed
        // as 4096.
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
#endif
}

#ifdef Q_OS_WIN
// The result points into the buffer of `path`, so it may be used only while that string lives and
// is unchanged, as within a single system call.
const wchar_t *wide(const QString &path)
{
    return reinterpret_cast<const wchar_t *>(path.utf16());
}

// The modification time of the file at `path` in nanoseconds, -1 when
// there is none.
qint64 modifiedOf(const QString &path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(wide(path), GetFileExInfoStandard, &data))
        return -1;
    // 100-nanosecond intervals since 1601.
    const qint64 intervals =
        (qint64(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    // Moves the epoch from 1601 to 1970, then turns 100-nanosecond steps into nanoseconds. For the
    // time makeSource sets, 13244473600 s and 1234567 intervals become 1600000000123456700.
    return (intervals - 11644473600LL * 10000000) * 100;
}
#else
// Uses lstat, so a symbolic link is described itself instead of what it points to. `st` is
// meaningful only when `ok` is true.
struct StatOf {
    struct stat st;
    bool ok;
    explicit StatOf(const QString &path)
        : ok(::lstat(QFile::encodeName(path).constData(), &st) == 0)
    {
    }
};

// Gives the same unit as the Windows variant: 1600000000 s and 123456789 ns become
// 1600000000123456789.
qint64 modifiedOf(const QString &path)
{
    const StatOf st(path);
    return st.ok ? qint64(st.st.st_mtim.tv_sec) * 1000000000 + st.st.st_mtim.tv_nsec : -1;
}
#endif

// What a copy carries of its source besides the data, as the user sees
// it: the permission bits, or the read-only attribute on Windows.
int seenModeOf(const QString &path)
{
#ifdef Q_OS_WIN
    return int(::GetFileAttributesW(wide(path)) & FILE_ATTRIBUTE_READONLY);
#else
    const StatOf st(path);
    // The mask drops the file type bits and keeps the permission, set-id and sticky bits: 0100640
    // becomes 0640.
    return st.ok ? int(st.st.st_mode & 07777) : -1;
#endif
}

// A source file of `size` bytes: random data, or with `sparse` a hole with
// random data at 1 MiB and just before the end of a larger hole. It is
// read-only for all but its owner (read-only on Windows), and has a time
// with nanoseconds (100 on Windows).
QString makeSource(TestDir &dir, qint64 size, bool sparse)
{
    const QString path = dir(QStringLiteral("source/file"));
    if (!sparse) {
        dir.file(QStringLiteral("source/file"), randomData(size));
    } else {
        // With 40 MiB this leaves 64 KiB of data at 1 MiB and 1 MiB of data at 37 MiB, so the file
        // also ends in a 2 MiB hole. The size must be at least 4 MiB + 64 KiB, or the two data
        // ranges overlap.
        dir.sparseFile(QStringLiteral("source/file"), size);
        QFile f(path);
        if (f.open(QIODevice::ReadWrite)) {
            f.seek(MiB);
            f.write(randomData(64 * 1024));
            f.seek(size - 3 * MiB);
            f.write(randomData(MiB));
        }
    }
#ifdef Q_OS_WIN
    {
        // 2020-09-13 12:26:40.1234567 UTC in 100-nanosecond intervals since 1601.
        const qint64 intervals = (1600000000LL + 11644473600LL) * 10000000 + 1234567;
        // FILETIME holds the count as two 32-bit halves: the first cast keeps the low half, the
        // shift brings down the high one.
        const FILETIME time{DWORD(intervals), DWORD(intervals >> 32)};
        const HANDLE h =
            ::CreateFileW(wide(path), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ::SetFileTime(h, nullptr, nullptr, &time);
        ::CloseHandle(h);
        ::SetFileAttributesW(wide(path), FILE_ATTRIBUTE_READONLY);
    }
#else
    ::chmod(QFile::encodeName(path).constData(), 0640);
    // Only the modification time is set; UTIME_OMIT leaves the access time alone. This has to come
    // after the data is written, because a later write would move the time again.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1600000000, 123456789}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
#endif
    return path;
}

// Destination folders to0, to1, ... and one CopyTarget for each, all with the name "file" until a
// test changes it. Each target points at an element of `folders`, so that vector must not grow
// afterwards, and a copy of this struct would still point into the original.
struct Targets {
    std::vector<Folder> folders;
    std::vector<CopyTarget> targets;
    QStringList paths;

    Targets(TestDir &dir, int count, TargetRule rule = TargetRule::FailIfExists)
    {
        for (int i = 0; i < count; ++i)
            paths << dir.folder(QStringLiteral("to%1").arg(i));
        for (const QString &path : std::as_const(paths))
            folders.push_back(Folder::open(path));
        // Addresses are taken in a loop of their own, once all folders are in place; taken while
        // `folders` was still being filled, they would dangle as soon as push_back moved the
        // elements.
        for (const Folder &folder : folders)
            targets.push_back({&folder, nameOf("file"), rule, {}, {}});
    }
};

#ifndef Q_OS_WIN
// A small tmpfs, for a target that fills up.
class SmallDisk {
public:
    // A failed mount is not an error here: m_mounted stays empty, mounted() returns false and the
    // destructor does nothing, which lets the test skip.
    explicit SmallDisk(const QString &folder, const char *options)
    {
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options) == 0)
            m_mounted = folder;
    }
    // MNT_DETACH takes the mount out of the tree even if something on it is still open. Declared
    // after the TestDir, the disk is unmounted before that object is destroyed.
    ~SmallDisk()
    {
        if (!m_mounted.isEmpty())
            ::umount2(QFile::encodeName(m_mounted).constData(), MNT_DETACH);
    }
    bool mounted() const { return !m_mounted.isEmpty(); }

private:
    QString m_mounted;
};
#endif

// Every entry of `folder` that a copy left behind besides the copies: the
// temporary files, hidden (".") or named "~fanfile-" on Windows.
QStringList leftOver(const QString &folder)
{
    // For the cancel test of the pool, where the set of finished copies differs from run to run
    // and no exact listing can be expected. It works because no source name there starts with "."
    // or "~".
    QStringList left;
    for (const QString &entry : entriesOf(folder)) {
        if (entry.startsWith(QLatin1Char('.')) || entry.startsWith(QLatin1Char('~')))
            left << entry;
    }
    return left;
}

} // namespace

// Each slot creates its own TestDir, so the tests share no state and can run in any order or
// alone.
class TestFanOutCopy : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameBytesEverywhereReadOnce_data();
    void sameBytesEverywhereReadOnce();
    void rulesPerTarget_data();
    void rulesPerTarget();
    void cancelLeavesNothing_data();
    void cancelLeavesNothing();
    void tellsSourceChanged_data();
    void tellsSourceChanged();
    void fullTargetLeavesOthersToFinish_data();
    void fullTargetLeavesOthersToFinish();
    void linksAndMissingFolders();
    void poolCopiesManyFiles();
    void poolCancelLeavesNoPartialFile();
};

void TestFanOutCopy::sameBytesEverywhereReadOnce_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("sparse");
    QTest::addColumn<int>("targets");
    // Even an empty file has to produce a progress report: the test demands a non-empty list whose
    // last entry is total 0, done 0.
    QTest::newRow("empty") << qint64(0) << false << 3;
    QTest::newRow("small") << qint64(5000) << false << 3;
    QTest::newRow("one chunk") << platform::kFanOutChunk << false << 3;
    QTest::newRow("chunks on one thread") << platform::kFanOutThreaded << false << 3;
    // The rows built from platform constants sit exactly on a threshold or, here, past one by an
    // uneven amount, so they follow when the constants change.
    QTest::newRow("beyond the bound") << platform::kFanOutInFlight + 5 * MiB + 7 << false << 3;
#ifndef Q_OS_WIN
    QTest::newRow("sparse") << 40 * MiB << true << 3;
#endif
    QTest::newRow("one target") << 9 * MiB << false << 1;
}

// Every target holds the source's bytes, mode (attributes) and time, sparse
// files stay sparse, nothing else is left, and the source's data is read
// once.
void TestFanOutCopy::sameBytesEverywhereReadOnce()
{
    QFETCH(qint64, size);
    QFETCH(bool, sparse);
    QFETCH(int, targets);
    TestDir dir;
    const QString source = makeSource(dir, size, sparse);
    const QByteArray data = contentOf(source);
    Targets to(dir, targets);
    const Folder from = Folder::open(dir(QStringLiteral("source")));

    QList<QPair<qint64, qint64>> reports;
    // Taken after contentOf has read the source for comparison, so that the test's own read is not
    // counted as the copy's.
    const qint64 before = bytesRead();
    const std::vector<platform::CopyOutcome> outcomes =
        platform::copyEntryToTargets(from, nameOf("file"), platform::EntryKind::File, false,
                                     to.targets, [&](qint64 total, qint64 done) {
                                         // Returning true lets the copy go on. The list is
                                         // appended to without a lock, so the test depends on
                                         // progress calls not overlapping.
                                         reports.append({total, done});
                                         return true;
                                     });
    const qint64 read = bytesRead() - before;

    QCOMPARE(int(outcomes.size()), targets);
    // The kernel's copy of one target reads nothing through read calls.
    if (targets > 1 && before >= 0) {
        // The 64 KiB of slack covers small reads such as that of the counter itself. In the row
        // beyond the bound, a second pass over the source would add more than 5 MiB and fail. A
        // sparse source has no lower limit, since its holes need not be read.
        QVERIFY2(read >= size - (sparse ? size : 0) && read < size + 64 * 1024,
                 qPrintable(QStringLiteral("read %1 of %2").arg(read).arg(size)));
        // The sparse source holds 1 MiB + 64 KiB of data, so 3 MiB leaves room for reading around
        // it but not for reading all 40 MiB.
        if (sparse)
            QVERIFY2(read < 3 * MiB, qPrintable(QString::number(read)));
    }
#ifdef Q_OS_WIN
    const qint64 time = (1600000000LL * 10000000 + 1234567) * 100;
    const int mode = FILE_ATTRIBUTE_READONLY;
#else
    const qint64 time = 1600000000LL * 1000000000 + 123456789;
    const int mode = 0640;
    const StatOf src(source);
#endif
    for (int i = 0; i < targets; ++i) {
        QCOMPARE(outcomes[size_t(i)].status, CopyStatus::Done);
        QVERIFY(!outcomes[size_t(i)].sourceChanged);
        const QString copy = QDir::toNativeSeparators(to.paths[i] + QStringLiteral("/file"));
        QVERIFY(contentOf(copy, "missing") == data);
        QCOMPARE(seenModeOf(copy), mode);
        QCOMPARE(modifiedOf(copy), time);
        // The id in the outcome must be that of the file now found under the final name.
        QVERIFY(outcomes[size_t(i)].target == platform::fileIdOf(copy));
#ifndef Q_OS_WIN
        // st_blocks counts units of 512 bytes, so a copy may take up to 4 KiB more than the
        // source, while a filled hole would take far more.
        if (sparse)
            QVERIFY(StatOf(copy).st.st_blocks <= src.st.st_blocks + 8);
#endif
        QCOMPARE(entriesOf(to.paths[i]), QStringList{QStringLiteral("file")});
    }
    QVERIFY(!reports.isEmpty());
    QCOMPARE(reports.first().second, qint64(0));
    // Progress counts the full size once per target, holes included: 5000 bytes to three targets
    // end at 15000, and the 40 MiB sparse file at 120 MiB.
    QCOMPARE(reports.last(), qMakePair(size * targets, size * targets));
    for (qsizetype i = 1; i < reports.size(); ++i)
        QVERIFY(reports[i].second >= reports[i - 1].second);
}

void TestFanOutCopy::rulesPerTarget_data()
{
    QTest::addColumn<qint64>("size");
    QTest::newRow("small") << qint64(3000);
    QTest::newRow("large") << 9 * MiB;
}

// Each target follows its own rule against what its folder holds; the
// others are copied all the same.
void TestFanOutCopy::rulesPerTarget()
{
    QFETCH(qint64, size);
    TestDir dir;
    const QString source = makeSource(dir, size, false);
    const QByteArray data = contentOf(source);
    const Folder from = Folder::open(dir(QStringLiteral("source")));
    Targets to(dir, 6);
    // to0: new; to1: fail-if-exists over a file; to2: replace a file;
    // to3: numbered over a file; to4: replace one the caller keeps;
    // to5 is replaced by the source's own folder below.
    for (int i = 1; i <= 4; ++i)
        dir.file(QStringLiteral("to%1/file").arg(i), "old");
    to.targets[2].rule = TargetRule::Replace;
    to.targets[3].rule = TargetRule::Numbered;
    // Called with 0 it gives "file", which to3 already holds, and with 1 it gives "file (1)",
    // which is free; hence the written name checked below.
    to.targets[3].candidate = [](quint64 n) {
        return NativeName::fromText(n == 0 ? QStringLiteral("file")
                                           : QStringLiteral("file (%1)").arg(n));
    };
    to.targets[4].rule = TargetRule::Replace;
    // The ids in to4 and to2 are read before the copy, because after a replace the same name
    // belongs to a different file.
    const platform::FileId kept = platform::fileIdOf(dir(QStringLiteral("to4/file")));
    to.targets[4].keep = [&](const platform::FileId &id) { return id == kept; };
    // This target is the source itself under the Replace rule, so a copy that missed this would
    // destroy its own input. The expected result is SameFile with the source untouched; the folder
    // to5 stays unused.
    to.targets[5] = {&from, nameOf("file"), TargetRule::Replace, {}, {}};
    const platform::FileId replaced = platform::fileIdOf(dir(QStringLiteral("to2/file")));

    // The kind is passed as Unknown, so this also covers a caller that has not looked at the
    // entry, whereas other tests state File.
    const auto outcomes = platform::copyEntryToTargets(
        from, nameOf("file"), platform::EntryKind::Unknown, false, to.targets);
    QCOMPARE(outcomes[0].status, CopyStatus::Done);
    QCOMPARE(outcomes[1].status, CopyStatus::TargetExists);
    QCOMPARE(outcomes[2].status, CopyStatus::Done);
    QVERIFY(outcomes[2].replaced == replaced);
    QCOMPARE(outcomes[3].status, CopyStatus::Done);
    QCOMPARE(outcomes[3].written.text(), QStringLiteral("file (1)"));
    QCOMPARE(outcomes[4].status, CopyStatus::Kept);
    QCOMPARE(outcomes[5].status, CopyStatus::SameFile);

    QVERIFY(contentOf(dir(QStringLiteral("to0/file"))) == data);
    QCOMPARE(contentOf(dir(QStringLiteral("to1/file"))), QByteArray("old"));
    QVERIFY(contentOf(dir(QStringLiteral("to2/file"))) == data);
    QCOMPARE(contentOf(dir(QStringLiteral("to3/file"))), QByteArray("old"));
    QVERIFY(contentOf(dir(QStringLiteral("to3/file (1)"))) == data);
    QCOMPARE(contentOf(dir(QStringLiteral("to4/file"))), QByteArray("old"));
    QVERIFY(contentOf(source) == data);
    // to3 holds two entries, the old "file" and the new "file (1)"; the others hold one, so a
    // leftover temporary file would change the count.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(entriesOf(to.paths[i]).size(), i == 3 ? 2 : 1);
    QCOMPARE(entriesOf(dir(QStringLiteral("source"))), QStringList{QStringLiteral("file")});
}

void TestFanOutCopy::cancelLeavesNothing_data()
{
    QTest::addColumn<qint64>("size");
    // Index, from 0, of the progress call that answers false. Call 0 is the report with nothing
    // done yet.
    QTest::addColumn<int>("cancelAt");
    QTest::newRow("large, before the data") << 40 * MiB << 0;
    QTest::newRow("large, mid-file") << 40 * MiB << 5;
    QTest::newRow("small, after the first target") << qint64(100000) << 1;
}

// A cancel ends every target Cancelled, leaves no entry behind and an
// existing target of a replace as it was.
void TestFanOutCopy::cancelLeavesNothing()
{
    QFETCH(qint64, size);
    QFETCH(int, cancelAt);
    TestDir dir;
    makeSource(dir, size, false);
    const Folder from = Folder::open(dir(QStringLiteral("source")));
    Targets to(dir, 3);
    dir.file(QStringLiteral("to1/file"), "old");
    to.targets[1].rule = TargetRule::Replace;
    int calls = 0;
    qint64 doneAtCancel = -1;
    qint64 totalAtCancel = -1;
    const auto outcomes =
        platform::copyEntryToTargets(from, nameOf("file"), platform::EntryKind::File, false,
                                     to.targets, [&](qint64 total, qint64 done) {
                                         // The call numbered cancelAt is the only one that returns
                                         // false; later ones would return true again. The copy
                                         // must therefore stay cancelled after a single refusal.
                                         if (calls++ != cancelAt)
                                             return true;
                                         doneAtCancel = done;
                                         totalAtCancel = total;
                                         return false;
                                     });
    // doneAtCancel is still -1 if there were too few progress calls to reach cancelAt. The upper
    // limit makes sure the cancel came before the end: with 100000 bytes to three targets, done
    // must be below 300000.
    QVERIFY(doneAtCancel >= 0 && doneAtCancel < totalAtCancel);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(outcomes[size_t(i)].status, CopyStatus::Cancelled);
        QCOMPARE(entriesOf(to.paths[i]),
                 i == 1 ? QStringList{QStringLiteral("file")} : QStringList());
    }
    QCOMPARE(contentOf(dir(QStringLiteral("to1/file"))), QByteArray("old"));
}

void TestFanOutCopy::tellsSourceChanged_data()
{
    QTest::addColumn<qint64>("size");
    QTest::newRow("small") << qint64(3000);
    QTest::newRow("large") << 9 * MiB;
}

// A source written to while its data is read marks every copy.
void TestFanOutCopy::tellsSourceChanged()
{
    QFETCH(qint64, size);
    TestDir dir;
    const QString source = makeSource(dir, size, false);
    // makeSource leaves the file read-only on Windows, where the append below could not open it.
    QVERIFY(QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner));
    const Folder from = Folder::open(dir(QStringLiteral("source")));
    Targets to(dir, 3);
    bool written = false;
    const auto outcomes = platform::copyEntryToTargets(
        from, nameOf("file"), platform::EntryKind::File, false, to.targets, [&](qint64, qint64) {
            if (!written) {
                // The file object goes out of scope before the callback returns, which flushes and
                // closes it, so the four bytes are in the source before the copy continues.
                // `written` limits this to one successful append, normally at the first report.
                QFile f(source);
                written = f.open(QIODevice::Append) && f.write("more") == 4;
            }
            return true;
        });
    QVERIFY(written);
    for (const platform::CopyOutcome &outcome : outcomes) {
        // A changed source is not a failure: the copy is still Done, and sourceChanged is what
        // tells the caller.
        QCOMPARE(outcome.status, CopyStatus::Done);
        QVERIFY(outcome.sourceChanged);
    }
}

void TestFanOutCopy::fullTargetLeavesOthersToFinish_data()
{
    QTest::addColumn<qint64>("size");
    // Even the smaller size exceeds the 1 MiB disk, so both rows run out of space.
    QTest::newRow("small") << 3 * MiB;
    QTest::newRow("large") << 40 * MiB;
}

// A target whose disk fills up fails alone, leaving nothing on that disk;
// the targets before and after it are complete.
void TestFanOutCopy::fullTargetLeavesOthersToFinish()
{
    QFETCH(qint64, size);
    TestDir dir;
    const QString source = makeSource(dir, size, false);
    const QByteArray data = contentOf(source);
    const Folder from = Folder::open(dir(QStringLiteral("source")));
#ifdef Q_OS_WIN
    // A FAT drive of 1 MiB.
    const FatFolder onDisk("FANFILE_SMALL_FAT");
    if (!onDisk.valid())
        QSKIP("no small FAT drive (scripts/test-windows.sh mounts one)");
    const QString full = onDisk.path();
    Targets to(dir, 3);
    const Folder fullFolder = Folder::open(full);
    // Only the target's folder is redirected; to.paths[1] still names the unused folder in the
    // TestDir. The checks below therefore use `full` for this target.
    to.targets[1].folder = &fullFolder;
#else
    if (::geteuid() != 0)
        QSKIP("mounting a small disk needs root");
    const QString full = dir.folder(QStringLiteral("to1"));
    // Mounted before Targets opens to1, so that the folder opened there is the small disk and not
    // the directory beneath it.
    const SmallDisk disk(full, "size=1m");
    if (!disk.mounted())
        QSKIP("cannot mount a tmpfs here");
    Targets to(dir, 3);
#endif
    const auto outcomes = platform::copyEntryToTargets(
        from, nameOf("file"), platform::EntryKind::File, false, to.targets);
    QCOMPARE(outcomes[1].status, CopyStatus::Failed);
    QCOMPARE(outcomes[1].error.kind, platform::ErrorKind::NoSpace);
    QCOMPARE(entriesOf(full), QStringList());
    for (const int i : {0, 2}) {
        QCOMPARE(outcomes[size_t(i)].status, CopyStatus::Done);
        QVERIFY(contentOf(to.paths[i] + QStringLiteral("/file")) == data);
    }
}

// Links are made as links in each target; a target folder that is not
// there fails that target alone.
void TestFanOutCopy::linksAndMissingFolders()
{
#ifdef Q_OS_WIN
    QSKIP("links of the kind made here are shell links on Windows");
#endif
    TestDir dir;
    dir.folder(QStringLiteral("source"));
    // Nothing named "elsewhere" is created, so the link dangles, and a copy that followed it would
    // find nothing to read.
    dir.symlink(QStringLiteral("source/link"), QStringLiteral("elsewhere"));
    const Folder from = Folder::open(dir(QStringLiteral("source")));
    Targets to(dir, 2);
    // A default-constructed Folder, never opened, stands for the folder that is not there.
    const Folder missing;
    to.targets.push_back({&missing, nameOf("link"), TargetRule::FailIfExists, {}, {}});
    for (CopyTarget &target : to.targets)
        target.name = nameOf("link");
    const auto outcomes = platform::copyEntryToTargets(
        from, nameOf("link"), platform::EntryKind::Unknown, false, to.targets);
    QCOMPARE(outcomes[0].status, CopyStatus::Done);
    QCOMPARE(outcomes[1].status, CopyStatus::Done);
    QCOMPARE(outcomes[2].status, CopyStatus::Failed);
    // symLinkTarget resolves a relative link against the folder holding it. A link kept as
    // "elsewhere" in to0 thus gives to0/elsewhere, while one rewritten to point into the source
    // folder would give another path.
    for (int i = 0; i < 2; ++i)
        QCOMPARE(QFile::symLinkTarget(to.paths[i] + QStringLiteral("/link")),
                 dir(QStringLiteral("to%1/elsewhere").arg(i)));
}

namespace {

// `count` files named f0, f1, ... of a few KiB each, and one of 12 MiB
// named "large", in `source`.
QList<QByteArray> makeSources(TestDir &dir, int count)
{
    // The position in this list equals the index sourceName takes and the tag of the job: 0 to
    // count - 1 for the small files, count for "large".
    QList<QByteArray> data;
    for (int i = 0; i < count; ++i) {
        // Sizes grow by 37 bytes per file, from 100 up to 11163 for the 300th, so contents mixed
        // up between jobs differ in length too.
        data << randomData(100 + 37 * i);
        dir.file(QStringLiteral("source/f%1").arg(i), data.last());
    }
    data << randomData(12 * MiB);
    dir.file(QStringLiteral("source/large"), data.last());
    return data;
}

QByteArray sourceName(int i, int count)
{
    return i < count ? QByteArray("f") + QByteArray::number(i) : QByteArray("large");
}

// Builds a job from the shared Targets, giving its own copy of the list the name of this source.
// The job keeps pointers to `from` and to the folders inside `to`, so both must outlive the pool's
// work on it.
platform::FanOutPool::Job jobFor(const Folder &from, const Targets &to, const QByteArray &name,
                                 quint64 tag)
{
    platform::FanOutPool::Job job;
    job.tag = tag;
    job.from = &from;
    job.name = NativeName::fromText(QString::fromLatin1(name));
    job.kind = platform::EntryKind::File;
    job.targets = to.targets;
    for (CopyTarget &target : job.targets)
        target.name = job.name;
    return job;
}

// Submits a job for every source, taking what finished whenever the queue
// is full; returns the outcomes by tag.
QMap<quint64, std::vector<platform::CopyOutcome>>
runPool(platform::FanOutPool &pool, const Folder &from, const Targets &to, int count)
{
    QMap<quint64, std::vector<platform::CopyOutcome>> outcomes;
    const auto collect = [&](int ms) {
        for (auto &finished : pool.take(ms))
            outcomes.insert(finished.tag, std::move(finished.outcomes));
    };
    for (int i = 0; i <= count; ++i) {
        const platform::FanOutPool::Job job = jobFor(from, to, sourceName(i, count), quint64(i));
        // A refused submit is tried again with the same job after taking results. Without the
        // collect in between, the loop could wait on a queue that nobody empties.
        while (!pool.submit(job))
            collect(50);
    }
    // Relies on pending() counting a finished job until it is taken; otherwise the loop could end
    // with outcomes still inside the pool.
    while (pool.pending() > 0)
        collect(50);
    return outcomes;
}

} // namespace

// Many files at once, a large one among them: every outcome comes back once,
// each copy complete.
void TestFanOutCopy::poolCopiesManyFiles()
{
    TestDir dir;
    const int count = 300;
    const QList<QByteArray> data = makeSources(dir, count);
    const Folder from = Folder::open(dir(QStringLiteral("source")));
    Targets to(dir, 3);
    // The 301 jobs far outnumber both arguments, so runPool has to alternate between submitting
    // and taking.
    platform::FanOutPool pool(4, 8);
    const auto outcomes = runPool(pool, from, to, count);
    QCOMPARE(outcomes.size(), count + 1);
    for (int i = 0; i <= count; ++i) {
        QCOMPARE(int(outcomes[quint64(i)].size()), 3);
        for (int t = 0; t < 3; ++t) {
            QCOMPARE(outcomes[quint64(i)][size_t(t)].status, CopyStatus::Done);
            QVERIFY(contentOf(to.paths[t] + QLatin1Char('/') +
                              QString::fromLatin1(sourceName(i, count))) == data[i]);
        }
    }
    // With 300 small files and the large one, each folder must hold exactly 301 entries, which
    // also rules out leftover temporary files.
    for (const QString &path : std::as_const(to.paths))
        QCOMPARE(entriesOf(path).size(), count + 1);
}

// A cancel while jobs run and wait: each copy is either Done and complete
// or Cancelled and absent; jobs submitted afterwards run.
void TestFanOutCopy::poolCancelLeavesNoPartialFile()
{
    TestDir dir;
    const int count = 200;
    const QList<QByteArray> data = makeSources(dir, count);
    const Folder from = Folder::open(dir(QStringLiteral("source")));
    Targets to(dir, 3);
    platform::FanOutPool pool(4, 64);
    // The large file goes first so that it is mid-copy at the cancel.
    QMap<quint64, std::vector<platform::CopyOutcome>> outcomes;
    // Tagged `count`, here 200, so that sourceName and data[] lead back to "large" even though
    // only 60 of the small files are submitted. All 61 submits must be accepted with no take in
    // between, which a change to the pool's arguments or the number of jobs has to preserve.
    QVERIFY(pool.submit(jobFor(from, to, "large", quint64(count))));
    for (int i = 0; i < 60; ++i)
        QVERIFY(pool.submit(jobFor(from, to, sourceName(i, count), quint64(i))));
    pool.cancel();
    while (pool.pending() > 0) {
        for (auto &finished : pool.take(50))
            outcomes.insert(finished.tag, std::move(finished.outcomes));
    }
    // Cancelled jobs still have to be handed back, the ones that never started included, so all 61
    // tags are expected.
    QCOMPARE(outcomes.size(), 61);
    int cancelled = 0;
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it) {
        const QByteArray name = sourceName(int(it.key()), count);
        for (int t = 0; t < 3; ++t) {
            const QString copy = to.paths[t] + QLatin1Char('/') + QString::fromLatin1(name);
            // Judged per target, because one job may have finished some of its copies before the
            // cancel reached the rest. The folders started out empty, so a file under this name
            // could only come from the copy.
            if (it.value()[size_t(t)].status == CopyStatus::Cancelled) {
                ++cancelled;
                QVERIFY(!QFile::exists(copy));
            } else {
                QCOMPARE(it.value()[size_t(t)].status, CopyStatus::Done);
                QVERIFY(contentOf(copy) == data[int(it.key())]);
            }
        }
    }
    // Guards against a run in which all copies finished before cancel() took effect, which would
    // prove nothing about cancelling.
    QVERIFY(cancelled > 0);
    for (const QString &path : std::as_const(to.paths))
        QCOMPARE(leftOver(path), QStringList());
    // The pool goes on with what comes after the cancel.
    dir.file(QStringLiteral("source/new"), "new");
    // The tag 999 lies outside the 0 to 200 used above, so a late result of a cancelled job could
    // not pass for this one.
    QVERIFY(pool.submit(jobFor(from, to, "new", 999)));
    std::vector<platform::FanOutPool::Finished> finished;
    // take may come back empty when its wait runs out, hence the loop; all earlier jobs were
    // drained above, so the first result must be the new one.
    while (finished.empty())
        finished = pool.take(1000);
    QCOMPARE(finished[0].tag, quint64(999));
    for (const platform::CopyOutcome &outcome : finished[0].outcomes)
        QCOMPARE(outcome.status, CopyStatus::Done);
}

// Supplies a main() that needs no display. The moc output is included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFanOutCopy)
#include "tst_fanoutcopy.moc"
