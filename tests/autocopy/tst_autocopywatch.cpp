/*
 * Runs AutoCopyWatch on real files with a clock that the tests move by hand. A test usually
 * creates files with the time Seen, starts the watch, rewrites some files and runs a pass, then
 * looks at the destinations and at what Host recorded. The rewrite has to follow the start,
 * because a change is measured against what the watch noted there. Host's onBox runs inside the
 * pass, which lets a test save files, restart the watch or throw in the middle of it. Cases that
 * depend on permissions or on another user's links are skipped where the system or the account
 * cannot provide them.
 */
#include "autocopy/AutoCopyWatch.h"
#include "support/Privileges.h"
#include "support/Strings.h"
#include "support/TestDir.h"
#include "WatchedFiles.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <algorithm>
#include <stdexcept>
#include <utility>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include "support/NameSwapper.h"

#include <QElapsedTimer>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Records what a pass reports instead of opening boxes. A failed copy and an unreadable file both
// run onBox before they return to the pass, so whatever onBox does or throws takes effect in
// mid-pass; a result is only stored.
struct Host : AutoCopyHost {
    int failures = 0;
    QStringList unreadable;
    QStringList results;
    std::function<void()> onBox; // runs while a box is "open"

    void copyFailed() override
    {
        // Counted before onBox runs, so the failure is on record even when onBox throws.
        ++failures;
        if (onBox)
            onBox();
    }
    void fileUnreadable(const QString &text) override
    {
        unreadable.append(text);
        if (onBox)
            onBox();
    }
    void showResult(const QString &text) override { results.append(text); }
};

// Gives `path` the modification time `when` plus `nanoseconds`, a finer
// time than a QDateTime holds (on Windows, in steps of 100 ns: at least one).
void setModifiedNs(const QString &path, const QDateTime &when, long nanoseconds)
{
#ifdef Q_OS_WIN
    // The right to write attributes is enough to set a time; the content is not opened for
    // writing.
    const HANDLE file = ::CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()),
                                      FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    QVERIFY(file != INVALID_HANDLE_VALUE);
    // A FILETIME counts steps of 100 ns from 1601, and 11644473600 is the number of seconds from
    // there to 1970. 1234 ns become 12 steps; 1 ns would round down to none, so it is raised to
    // one step to keep the time different.
    const quint64 ticks = (quint64(when.toSecsSinceEpoch()) + 11644473600ull) * 10000000ull +
                          quint64(std::max(nanoseconds / 100, 1L));
    FILETIME modified;
    modified.dwLowDateTime = DWORD(ticks);
    modified.dwHighDateTime = DWORD(ticks >> 32);
    // The outcome is kept and checked only after the handle is closed, because a failing QVERIFY
    // returns at once.
    const bool set = ::SetFileTime(file, nullptr, nullptr, &modified);
    ::CloseHandle(file);
    QVERIFY(set);
#else
    // The first entry is the access time, which is left alone. Only whole seconds of `when` are
    // used, so `nanoseconds` is the entire fraction of the new time.
    const struct timespec times[2] = {{0, UTIME_OMIT},
                                      {time_t(when.toSecsSinceEpoch()), nanoseconds}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
#endif
}

// A watch on a clock of the test's own.
struct Watch {
    quint32 now = 1000000;
    // The clock reads this object's `now` through `this`, so a Watch has to stay where it was
    // made. A test moves time by changing `now`.
    AutoCopyWatch watch{[this] { return now; }};
    Host host;

    // The next pass, once it is due.
    void pass()
    {
        // One millisecond more than the 30 s that have to pass between two passes; at exactly
        // 30000 the watch would not be due yet.
        now += 30001;
        QVERIFY(watch.due());
        watch.runPass(host);
    }
};

} // namespace

// The tests share no state: each makes its own Watch and, where it needs files, its own TestDir.
class TestAutoCopyWatch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void limit_data();
    void limit();
    void watchListSkipsMissingEntries();
    void targetPaths_data();
    void targetPaths();
    void changes_data();
    void changes();
    void spacing_data();
    void spacing();
    void failingDestination_data();
    void failingDestination();
    void vanishedFileToldOnceOthersChecked();
    void stopWhileBoxOpenEndsPass();
    void checkingClearedHoweverPassEnds();
    void rewrittenBetweenCopies();
    void targetFoldersBelowDestination_data();
    void targetFoldersBelowDestination();
    void targetLinkSwappedDuringPasses();
};

void TestAutoCopyWatch::limit_data()
{
    QTest::addColumn<int>("inTree");
    QTest::addColumn<int>("registeredFiles");
    QTest::addColumn<bool>("accepted");
    // The limit of 100 is on files, counted over all entries together: 99 in a folder plus one
    // registered file is still accepted, 100 plus one is not.
    QTest::newRow("100 in a nested folder") << 100 << 0 << true;
    QTest::newRow("101 in a nested folder") << 101 << 0 << false;
    QTest::newRow("99 in a folder and a file") << 99 << 1 << true;
    QTest::newRow("100 in a folder and a file") << 100 << 1 << false;
}

void TestAutoCopyWatch::limit()
{
    QFETCH(int, inTree);
    QFETCH(int, registeredFiles);
    QFETCH(bool, accepted);
    TestDir dir;
    // Spread over three depths.
    for (int i = 0; i < inTree; ++i)
        dir.file(QStringLiteral("木/%1/%2/f%3.txt").arg(i % 3).arg(i % 7).arg(i), "x");
    // The whole tree is a single entry in the list, so its files are counted only if the watch
    // searches the subfolders. File 22, for example, lies in 木/1/1.
    QStringList sources{dir(QStringLiteral("木"))};
    for (int i = 0; i < registeredFiles; ++i)
        sources.append(dir.file(QStringLiteral("単独%1.txt").arg(i), "x"));
    Watch w;

    QCOMPARE(w.watch.start(sources, {dir(QStringLiteral("先"))}), accepted);
    // A refused start leaves nothing behind: no files, not even the first 100, and no
    // destinations.
    QCOMPARE(w.watch.autoCopyFilesCount(), accepted ? inTree + registeredFiles : 0);
    QCOMPARE(w.watch.autoCopyFiles().size(), w.watch.autoCopyFilesCount());
    QCOMPARE(w.watch.autoCopyPasteFoldas().isEmpty(), !accepted);
}

void TestAutoCopyWatch::watchListSkipsMissingEntries()
{
    TestDir dir;
    const QString folder = dir.folder(QStringLiteral("Proj"));
    dir.file(QStringLiteral("Proj/sub/深い/a.txt"), "a", Seen);
    dir.file(QStringLiteral("Proj/b.txt"), "b", Seen);
    dir.file(QStringLiteral("Proj/.hidden"), "h", Seen);
    const QString one = dir.file(QStringLiteral("一.txt"), "1", Seen);
    const QString two = dir.file(QStringLiteral("二.txt"), "2", Seen);
    const QString gone1 = dir(QStringLiteral("無いフォルダ"));
    const QString gone2 = dir(QStringLiteral("無い/もう一つ"));
    // Neither destination exists, and the start still has to succeed.
    const QStringList destinations{QStringLiteral("/無い/先"), dir(QStringLiteral("先"))};
    Watch w;

    QVERIFY(w.watch.start({gone1, one, folder, gone2, two}, destinations));

    // Files of a folder by name, then its subfolders; entries in their order.
    QStringList found;
    // Writes each entry as "folder|rest". A file registered by itself has an empty SourceDir and
    // its full path in FileName; a file found in a folder has the path below that folder,
    // beginning with a separator.
    for (const TAutoCopyFiles &f : w.watch.autoCopyFiles()) {
        found.append(f.SourceDir + QLatin1Char('|') + f.FileName);
        QCOMPARE(f.LastWriteTime, Seen);
    }
    QStringList expected{QLatin1Char('|') + one, folder + QStringLiteral("|/.hidden"),
                         folder + QStringLiteral("|/b.txt"),
                         folder + QStringLiteral("|/sub/深い/a.txt"), QLatin1Char('|') + two};
    // The expected paths are written with slashes, while the watch holds them with the system's
    // separators.
    for (QString &entry : expected)
        entry = QDir::toNativeSeparators(entry);
    QCOMPARE(found, expected);
    QCOMPARE(w.watch.autoCopyFilesCount(), 5);
    QCOMPARE(w.watch.autoCopyPasteFoldas(), destinations); // as written, not tested
}

void TestAutoCopyWatch::targetPaths_data()
{
    // A separator at the end must not change the target: the last folder's name is still Proj, so
    // the copy goes to Backup/Proj and not straight into Backup.
    QTest::addColumn<QString>("end"); // after the watched folder's path
    QTest::newRow("folder") << QString();
    QTest::newRow("folder with a separator at its end") << QString(QDir::separator());
    QTest::newRow("folder with two separators at its end")
        << QString(QDir::separator()) + QDir::separator();
}

void TestAutoCopyWatch::targetPaths()
{
    // Watched folder Data/Proj, changed Data/Proj/sub/a.txt, destination
    // Backup: Backup/Proj/sub/a.txt, its folders made; a registered file
    // x/b.txt goes to Backup/b.txt.
    QFETCH(QString, end);
    TestDir dir;
    const QString a = dir.file(QStringLiteral("Data/Proj/sub/a.txt"), "old a", Seen);
    const QString b = dir.file(QStringLiteral("x/b.txt"), "old b", Seen);
    const QString backup = dir.folder(QStringLiteral("Backup"));
    const QString backup2 = dir.folder(QStringLiteral("控え"));
    // An older copy already stands in the second destination, so one of the copies has to replace
    // a file and the other creates it.
    dir.file(QStringLiteral("控え/b.txt"), "earlier copy");
    Watch w;
    QVERIFY(w.watch.start({dir(QStringLiteral("Data/Proj")) + end, b}, {backup, backup2}));
    rewrite(a, "new a", Seen.addSecs(5));
    rewrite(b, "new b", Seen.addSecs(5));

    w.pass();

    for (const QString &d : {backup, backup2}) {
        // treeOf() gives lines of path and content; the filter leaves out b.txt, which is checked
        // by itself below.
        QCOMPARE(treeOf(d).filter(QStringLiteral("a.txt")), strings({"Proj/sub/a.txt = new a"}));
        QCOMPARE(contentOf(d + QStringLiteral("/b.txt")), QByteArray("new b"));
    }
    QCOMPARE(w.host.failures, 0);
    // One result for each changed file, not for each copy: two files to two destinations are four
    // copies but two results.
    QCOMPARE(w.host.results.size(), 2);
}

void TestAutoCopyWatch::changes_data()
{
    QTest::addColumn<bool>("rewritten");
    QTest::addColumn<int>("shiftSecs");
    QTest::addColumn<int>("shiftNs"); // within the same millisecond
    QTest::addColumn<bool>("copied");
    QTest::newRow("later") << true << 60 << 0 << true;
    QTest::newRow("earlier, an older version put back") << true << -3600 << 0 << true;
    // A write is a change even where it leaves the time as it was.
    QTest::newRow("same time") << true << 0 << 0 << true;
    // A QDateTime holds milliseconds, so 1234 ns more gives the same LastWriteTime. The change is
    // found only with a finer time or another mark of the write.
    QTest::newRow("same millisecond, another nanosecond") << true << 0 << 1234 << true;
    QTest::newRow("untouched") << false << 0 << 0 << false;
}

void TestAutoCopyWatch::changes()
{
    QFETCH(bool, rewritten);
    QFETCH(int, shiftSecs);
    QFETCH(int, shiftNs);
    QFETCH(bool, copied);
    TestDir dir;
    const QString file = dir.file(QStringLiteral("文書.txt"), "v1", Seen);
    const QString dest = dir.folder(QStringLiteral("先"));
    Watch w;
    QVERIFY(w.watch.start({file}, {dest}));
    if (rewritten)
        rewrite(file, "v2", Seen.addSecs(shiftSecs));
    // Has to follow rewrite(), which sets a time of its own and would undo this one.
    if (shiftNs)
        setModifiedNs(file, Seen.addSecs(shiftSecs), shiftNs);

    w.pass();
    QCOMPARE(QFile::exists(dest + QStringLiteral("/文書.txt")), copied);
    // Copied once: the next pass sees the time it took.
    QFile::remove(dest + QStringLiteral("/文書.txt"));
    // The copy was removed just before, so if the watch still took the file for changed, the copy
    // would be back after this pass.
    w.pass();
    QVERIFY(!QFile::exists(dest + QStringLiteral("/文書.txt")));
    QCOMPARE(w.host.results.size(), copied ? 1 : 0);
    // Holds for the nanosecond row too: there the shift is 0 s and the fraction is lost in the
    // QDateTime, which leaves Seen.
    QCOMPARE(w.watch.autoCopyFiles().at(0).LastWriteTime, Seen.addSecs(shiftSecs));
}

void TestAutoCopyWatch::spacing_data()
{
    QTest::addColumn<quint32>("passAt");
    QTest::addColumn<quint32>("now");
    QTest::addColumn<bool>("due");
    QTest::newRow("30 s after") << 500000u << 530000u << false;
    QTest::newRow("30.001 s after") << 500000u << 530001u << true;
    // The distance counts in both directions: 469999 is 30001 before 500000 and due, 470000 is
    // 30000 before it and not.
    QTest::newRow("count went back 30.001 s") << 500000u << 469999u << true;
    QTest::newRow("count went back 30 s") << 500000u << 470000u << false;
    // The 32-bit count starts again at 0 after 0xFFFFFFFF. 0xFFFFF000 is 4096 below that point, so
    // 30001 ms later the clock reads 25905. Comparing the plain numbers would see a jump back of
    // over four thousand million; the distance has to be taken across the wrap.
    QTest::newRow("across the wrap, 30 s") << 0xFFFFF000u << quint32(0xFFFFF000u + 30000u) << false;
    QTest::newRow("across the wrap, 30.001 s")
        << 0xFFFFF000u << quint32(0xFFFFF000u + 30001u) << true;
    // 2^31 is equally far in both directions. As a signed 32-bit number it is the lowest value,
    // whose absolute value does not fit, so a distance worked out that way would go wrong here.
    QTest::newRow("half the range away") << 0u << 0x80000000u << true;
}

void TestAutoCopyWatch::spacing()
{
    QFETCH(quint32, passAt);
    QFETCH(quint32, now);
    QFETCH(bool, due);
    Watch w;
    w.now = passAt;
    // Called directly, without asking due(), to put the time of the last pass at `passAt`. No
    // files are watched, yet the time is noted.
    w.watch.runPass(w.host);
    QCOMPARE(w.watch.autoCopyCheckTime(), passAt);

    w.now = now;
    QCOMPARE(w.watch.due(), due);
    {
        // While a Hold lives the watch is not due, whatever the clock says; when the block ends
        // the answer depends on the time alone again.
        const AutoCopyWatch::Hold hold(w.watch);
        QVERIFY(!w.watch.due());
    }
    QCOMPARE(w.watch.due(), due);
}

void TestAutoCopyWatch::failingDestination_data()
{
    // Rows marked true rely on file permissions and are skipped for an account that is not bound
    // by them.
    QTest::addColumn<bool>("unprivileged");
    QTest::addColumn<QString>("badDestination");
    QTest::addColumn<QString>("target"); // below the bad destination
    QTest::newRow("missing folder for a registered file")
        << false << QStringLiteral("無い先") << QStringLiteral("無い先/文書.txt");
    QTest::newRow("read-only folder")
        << true << QStringLiteral("読み取り専用") << QStringLiteral("読み取り専用/文書.txt");
    QTest::newRow("read-only old copy is kept")
        << true << QStringLiteral("古い") << QStringLiteral("古い/文書.txt");
}

void TestAutoCopyWatch::failingDestination()
{
    QFETCH(bool, unprivileged);
    QFETCH(QString, badDestination);
    QFETCH(QString, target);
#ifdef Q_OS_WIN
    if (badDestination == QStringLiteral("読み取り専用"))
        QSKIP("a read-only folder takes new files on Windows");
#endif
    if (unprivileged && permissionsIgnored())
        QSKIP("root ignores permissions");
    TestDir dir;
    const QString file = dir.file(QStringLiteral("文書.txt"), "v1", Seen);
    const QString good = dir.folder(QStringLiteral("良い先"));
    const QString bad = dir(badDestination);
    if (unprivileged) {
        dir.folder(badDestination);
        if (badDestination == QStringLiteral("古い")) {
            dir.file(target, "old copy");
            // The folder stays writable and only the old copy in it is read-only, so this row
            // fails on the file and not on the folder.
            QFile::setPermissions(dir(target), QFile::ReadOwner);
        } else {
            // The folder can be entered and listed, but no file can be made in it.
            QFile::setPermissions(bad, QFile::ReadOwner | QFile::ExeOwner);
        }
    }
    Watch w;
    // The failing destination comes first, so the copy in the good one shows that the pass goes on
    // after a failure.
    QVERIFY(w.watch.start({file}, {bad, good}));
    rewrite(file, "v2", Seen.addSecs(1));

    w.pass();
    QCOMPARE(w.host.failures, 1); // once for the one failing destination
    QCOMPARE(contentOf(good + QStringLiteral("/文書.txt")), QByteArray("v2"));
    // Whatever stands at the target has to be the old copy. If "v2" had got there in any of the
    // rows, the file would exist and its content would not match.
    QCOMPARE(contentOf(dir(target), "(none)"),
             QFile::exists(dir(target)) ? QByteArray("old copy") : QByteArray("(none)"));
    QCOMPARE(w.host.results.size(), 1);
    QVERIFY(
        w.host.results.constFirst().startsWith(file + QStringLiteral("のコピーに失敗しました。(")));
    // Tried again only after the next change.
    w.pass();
    // The time of the change counts as seen although one copy failed, so an unchanged file is not
    // tried at each pass and the user is not told every 30 s.
    QCOMPARE(w.host.failures, 1);
    rewrite(file, "v3", Seen.addSecs(2));
    w.pass();
    QCOMPARE(w.host.failures, 2);
    // Without write permission on the folder its files could not be deleted afterwards.
    QFile::setPermissions(bad, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestAutoCopyWatch::vanishedFileToldOnceOthersChecked()
{
    TestDir dir;
    const QString first = dir.file(QStringLiteral("一.txt"), "1", Seen);
    // Stands between the other two in the list, so that `last` is reached only if the pass goes on
    // after the missing file.
    const QString gone = dir.file(QStringLiteral("消える.txt"), "2", Seen);
    const QString last = dir.file(QStringLiteral("三.txt"), "3", Seen);
    const QString dest = dir.folder(QStringLiteral("先"));
    Watch w;
    QVERIFY(w.watch.start({first, gone, last}, {dest}));
    QFile::remove(gone);
    rewrite(last, "3 new", Seen.addSecs(1));

    w.pass();
    QCOMPARE(w.host.unreadable.size(), 1);
    QVERIFY(w.host.unreadable.constFirst().startsWith(gone));
    QCOMPARE(contentOf(dest + QStringLiteral("/三.txt")), QByteArray("3 new")); // checked after it
    w.pass();
    QCOMPARE(w.host.unreadable.size(), 1); // not told again while it stays away

    // Back with another time: copied, and told again if it goes again.
    dir.file(QStringLiteral("消える.txt"), "2 back", Seen.addSecs(9));
    w.pass();
    QCOMPARE(contentOf(dest + QStringLiteral("/消える.txt")), QByteArray("2 back"));
    QFile::remove(gone);
    w.pass();
    QCOMPARE(w.host.unreadable.size(), 2);
    QVERIFY(!w.watch.isChecking());
}

void TestAutoCopyWatch::stopWhileBoxOpenEndsPass()
{
    // The watch stopped, or started anew on other files, while the pass has
    // a box open: the pass copies nothing more, shows no result, and leaves
    // the new watch's times as they are.
    TestDir dir;
    const QString a = dir.file(QStringLiteral("a.txt"), "a", Seen);
    const QString b = dir.file(QStringLiteral("b.txt"), "b", Seen);
    const QString c = dir.file(QStringLiteral("c.txt"), "c", Seen);
    const QString good = dir.folder(QStringLiteral("先"));
    const QString bad = dir(QStringLiteral("無い"));
    Watch w;
    // `bad` comes before `good`, so the box opens while nothing has been copied to `good` yet.
    // Anything of a.txt or b.txt found there later was copied after the restart.
    QVERIFY(w.watch.start({a, b}, {bad, good}));
    rewrite(a, "a2", Seen.addSecs(1));
    rewrite(b, "b2", Seen.addSecs(1));
    bool restarted = false;
    w.host.onBox = [&] {
        // Only the first box restarts the watch; a further one would replace the list again and
        // hide what the pass did.
        if (std::exchange(restarted, true))
            return;
        // Replaces the list the running pass is working through: entry 0 was a.txt and is c.txt
        // from here on.
        QVERIFY(w.watch.start({c}, {good}));
        rewrite(c, "c2", Seen.addSecs(1));
    };

    w.pass();
    QCOMPARE(w.host.failures, 1);
    QVERIFY(!QFile::exists(good + QStringLiteral("/a.txt")));
    QVERIFY(!QFile::exists(good + QStringLiteral("/b.txt")));
    QVERIFY(w.host.results.isEmpty());
    // If the old pass wrote the time of a.txt into entry 0 after its box closed, the entry of
    // c.txt would be spoilt. The time noted at the start has to stand, so that the rewritten c.txt
    // still counts as changed in the next pass.
    QCOMPARE(w.watch.autoCopyFiles().at(0).LastWriteTime, Seen);
    QVERIFY(!w.watch.isChecking());
    // The new watch works on.
    w.pass();
    QCOMPARE(contentOf(good + QStringLiteral("/c.txt")), QByteArray("c2"));
}

void TestAutoCopyWatch::checkingClearedHoweverPassEnds()
{
    TestDir dir;
    const QString a = dir.file(QStringLiteral("a.txt"), "a", Seen);
    Watch w;
    // The only destination is missing, so the copy is sure to fail and open a box.
    QVERIFY(w.watch.start({a}, {dir(QStringLiteral("無い"))}));
    rewrite(a, "a2", Seen.addSecs(1));
    int nested = 0;
    w.host.onBox = [&] {
        // A tick inside the pass's box starts no second pass.
        QVERIFY(w.watch.isChecking());
        QVERIFY(!w.watch.due());
        // Has to return without doing anything. A real second pass would fail on the same file and
        // come back into this callback, and `nested` and `failures` would go past 1.
        w.watch.runPass(w.host);
        ++nested;
        // Leaves through copyFailed() and runPass(), so the checking mark has to be cleared on the
        // way out by an exception as well.
        throw std::runtime_error("ended by an error");
    };

    w.now += 30001;
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, w.watch.runPass(w.host));
    QCOMPARE(nested, 1);
    QCOMPARE(w.host.failures, 1);
    QVERIFY(!w.watch.isChecking());
    // The time of the pass is noted even though it was cut short, so the next one is due after the
    // usual 30 s and not at once.
    QCOMPARE(w.watch.autoCopyCheckTime(), w.now);
}

// Copies read the file they copy: the copies of one pass that read
// different states of it (a write between them, within the same
// millisecond) make the next pass copy it again, so that no copy stays stale.
void TestAutoCopyWatch::rewrittenBetweenCopies()
{
    TestDir dir;
    const QString file = dir.file(QStringLiteral("文書.txt"), "v1", Seen);
    const QString first = dir.folder(QStringLiteral("一"));
    const QString second = dir.folder(QStringLiteral("二"));
    const QString missing = dir(QStringLiteral("無い先"));
    Watch w;
    // The missing folder stands between the two good ones, so its box opens after the first copy
    // has been made and before the second.
    QVERIFY(w.watch.start({file}, {first, missing, second}));
    rewrite(file, "v2", Seen.addSecs(1));
    // While the failure's box is open, the file is saved again with the same
    // size and the same millisecond.
    w.host.onBox = [&] {
        // "v3" is as long as "v2" and gets the same second, so neither the size nor LastWriteTime
        // tells the two apart.
        rewrite(file, "v3", Seen.addSecs(1));
        setModifiedNs(file, Seen.addSecs(1), 1);
        // Once only: the missing folder fails again in the next pass, which must not rewrite the
        // file a second time.
        w.host.onBox = nullptr;
    };

    w.pass();
    QCOMPARE(contentOf(first + QStringLiteral("/文書.txt")), QByteArray("v2"));
    QCOMPARE(contentOf(second + QStringLiteral("/文書.txt")), QByteArray("v3"));
    // Nothing was written since the last pass, so the file is copied again only because that pass
    // noticed its copies had read different states.
    w.pass();
    QCOMPARE(contentOf(first + QStringLiteral("/文書.txt")), QByteArray("v3"));
    QCOMPARE(w.host.results.size(), 2);
}

// The folders below a destination are entered as a copy run enters them:
// one made there takes its source folder's permissions once the copy is
// in, and another user's link there fails the copy instead of leading it
// elsewhere; this user's own link is followed.
void TestAutoCopyWatch::targetFoldersBelowDestination_data()
{
    // "foreign hop" is a chain: Proj is this user's link to hop, and hop is the other user's link
    // to elsewhere. Checking only the owner of the first link would let it through.
    QTest::addColumn<QString>("below"); // what stands at Backup/Proj
    QTest::newRow("folder made, read-only like its source") << "made";
    QTest::newRow("own link") << "own link";
    QTest::newRow("another user's link") << "foreign link";
    QTest::newRow("own link through another user's link") << "foreign hop";
}

void TestAutoCopyWatch::targetFoldersBelowDestination()
{
    QFETCH(QString, below);
#ifdef Q_OS_WIN
    QSKIP(FANFILE_NEEDS_MODES);
#else
    const bool hop = below == QLatin1String("foreign hop");
    const bool foreign = hop || below == QLatin1String("foreign link");
    if (foreign && ::geteuid() != 0)
        QSKIP("only root can give a link to another user");
    TestDir dir;
    const QString a = dir.file(QStringLiteral("Data/Proj/sub/a.txt"), "old a", Seen);
    const QString sub = dir(QStringLiteral("Data/Proj/sub"));
    const QString backup = dir.folder(QStringLiteral("Backup"));
    const QString elsewhere = dir.folder(QStringLiteral("elsewhere"));
    const QString link = backup + QStringLiteral("/Proj");
    if (below != QLatin1String("made")) {
        // The link that leads to `elsewhere`: hop in the chain, otherwise Proj itself. In the "own
        // link" row it keeps its owner.
        const QString theirs = hop ? backup + QStringLiteral("/hop") : link;
        QVERIFY(QFile::link(elsewhere, theirs));
        if (hop)
            QCOMPARE(::symlink("hop", QFile::encodeName(link).constData()), 0);
        // lchown() changes the owner of the link itself; chown() would follow it and change the
        // folder.
        if (foreign)
            QCOMPARE(::lchown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
    }
    ::chmod(QFile::encodeName(sub).constData(), 0555);
    Watch w;
    QVERIFY(w.watch.start({dir(QStringLiteral("Data/Proj"))}, {backup}));
    // Works although `sub` has just been made read-only: rewriting an existing file needs write
    // permission on the file, not on its folder.
    rewrite(a, "new a", Seen.addSecs(5));

    w.pass();
    ::chmod(QFile::encodeName(sub).constData(), 0755);

    const QString copy = link + QStringLiteral("/sub/a.txt");
    QCOMPARE(w.host.failures, foreign ? 1 : 0);
    QCOMPARE(contentOf(copy, "(none)"), foreign ? QByteArray("(none)") : QByteArray("new a"));
    // A missing copy under Proj is not enough; nothing at all, not even a folder, may have been
    // made behind the other user's link.
    QVERIFY(!foreign || QDir(elsewhere).isEmpty());
    struct stat st;
    if (!foreign) {
        QCOMPARE(::stat(QFile::encodeName(link + QStringLiteral("/sub")).constData(), &st), 0);
        // The mask takes off the file type bits, which st_mode also holds. In the "own link" row
        // the path leads through the link, so this is the folder made in `elsewhere`.
        QCOMPARE(int(st.st_mode & 07777), 0555);
        ::chmod(QFile::encodeName(link + QStringLiteral("/sub")).constData(), 0755);
    }
#endif
}

// Another user who swaps their link with this user's own link below the
// destination in a loop: each copy goes through the user's link or fails,
// never through theirs.
void TestAutoCopyWatch::targetLinkSwappedDuringPasses()
{
#ifdef Q_OS_WIN
    QSKIP("Wine makes no symbolic links");
#else
    if (::geteuid() != 0)
        QSKIP("only root can give a link to another user");
    TestDir dir;
    const QString a = dir.file(QStringLiteral("Data/Proj/a.txt"), "a", Seen);
    const QString backup = dir.folder(QStringLiteral("Backup"));
    const QString mine = dir.folder(QStringLiteral("mine"));
    const QString elsewhere = dir.folder(QStringLiteral("elsewhere"));
    // Proj starts as this user's link to `mine`; the other user's link waits beside it as `other`
    // until the swapper exchanges the two names.
    QVERIFY(QFile::link(mine, backup + QStringLiteral("/Proj")));
    const QString theirs = backup + QStringLiteral("/other");
    QVERIFY(QFile::link(elsewhere, theirs));
    QCOMPARE(::lchown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
    Watch w;
    QVERIFY(w.watch.start({dir(QStringLiteral("Data/Proj"))}, {backup}));

    NameSwapper swapper(backup, "Proj", "other");
    int passes = 0;
    int followed = 0;
    QElapsedTimer clock;
    clock.start();
    // Ends after 20000 passes or two seconds, or at once when something turns up in `elsewhere`,
    // so that `passes` then names the pass that put it there.
    while (passes < 20000 && clock.elapsed() < 2000 && QDir(elsewhere).isEmpty()) {
        ++passes;
        // The content stays the same; the time, one second later in each pass, is what makes the
        // file count as changed.
        rewrite(a, "a", Seen.addSecs(passes));
        w.pass();
        // Removing the copy does two things: it tells that this pass went through the user's own
        // link, and it clears the folder so that the next pass is judged by itself.
        if (QFile::remove(mine + QStringLiteral("/a.txt")))
            ++followed;
    }
    // Stopped before the last checks, so that the names no longer change under them.
    const long swaps = swapper.stop();
    qInfo("%d passes, %d through the own link, %d failed, %ld swaps in %lld ms", passes, followed,
          w.host.failures, swaps, qint64(clock.elapsed()));
    QVERIFY2(QDir(elsewhere).isEmpty(),
             qPrintable(QStringLiteral("pass %1 went through the other user's link").arg(passes)));
    // Both outcomes have to occur. If all passes copied, or all failed, they never met both links
    // at Proj and the test would have shown nothing.
    QVERIFY(followed > 0 && w.host.failures > 0);
#endif
}

// No window system is needed, as Host opens no real boxes and the clock is a plain number.
QTEST_GUILESS_MAIN(TestAutoCopyWatch)
#include "tst_autocopywatch.moc"
