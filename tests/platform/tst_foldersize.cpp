/*
 * Checks platform::folderSize, which sums the bytes below a path, stops at a cap of 2,000,000,000
 * and can be cancelled by a callback. initTestCase builds one shared tree that the size and
 * callback tests only read; tests that need other permissions, a known number of entries or great
 * depth build their own. Where a walk may end early or run deep, the number of open descriptors is
 * taken before and after the call and must not change.
 */
#include "platform/FolderSize.h"
#include "support/Privileges.h"
#include "support/TestDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace std::chrono_literals;

namespace {

// Descriptors (handles on Windows) the process holds: a walk that stops
// early must not leak any.
int openDescriptors()
{
#ifdef Q_OS_WIN
    DWORD handles = 0;
    ::GetProcessHandleCount(::GetCurrentProcess(), &handles);
    return int(handles);
#else
    // Listing the folder opens a descriptor itself, but does so on each call, so two counts still
    // compare. QDir::System is needed because entries for pipes and sockets are links without a
    // real target, which QDir leaves out otherwise.
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size());
#endif
}

} // namespace

class TestFolderSize : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void sizes_data();
    void sizes();
    void cancel_data();
    void cancel();
    void keepAliveOnlyWhileSumming();
    void unreadableParts_data();
    void unreadableParts();
    void deeperThanOpenFolderLimit();

private:
    // Filled once by initTestCase and not changed afterwards; the expected sizes in sizes_data
    // depend on its exact content.
    TestDir m_dir;
};

void TestFolderSize::initTestCase()
{
    m_dir.file(QStringLiteral("報告.txt"), "hello");
    m_dir.file(QStringLiteral("空.txt"));
    m_dir.folder(QStringLiteral("空フォルダ"));

    m_dir.file(QStringLiteral("写真/メモ.txt"), QByteArray(20, 'm'));
    // Seven bytes in a hidden file, which must be counted like the others.
    m_dir.file(QStringLiteral("写真/.隠し"), "hidden!");
    m_dir.file(QStringLiteral("写真/2024/夏/海.jpg"), QByteArray(1000, 'j'));
    m_dir.file(QStringLiteral("写真/2024/夏/深い/さらに/記録.bin"), QByteArray(300, 'b'));
    m_dir.folder(QStringLiteral("写真/2024/冬"));
    m_dir.folder(QStringLiteral("写真/2024/夏/空/空の中"));

    // Sparse files make the cap cheap to reach. Each folder's answer is the
    // same whatever order the files are listed in.
    for (const char *name : {"一", "二", "三"})
        m_dir.sparseFile(QStringLiteral("上限/") + QString::fromUtf8(name), 1'000'000'000);
    // 1,000,000,000 + 999,999,999 = 1,999,999,999, one byte below the cap.
    m_dir.sparseFile(QStringLiteral("上限未満/一"), 1'000'000'000);
    m_dir.sparseFile(QStringLiteral("上限未満/二"), 999'999'999);
    m_dir.sparseFile(QStringLiteral("大きい.bin"), 3'000'000'000);
    m_dir.sparseFile(QStringLiteral("大きい一つ/大きい.bin"), 3'000'000'000);

    m_dir.file(QStringLiteral("リンク/本物.txt"), QByteArray(10, 'r'));
#ifndef Q_OS_WIN
    // This link leads back to its own folder: a walk that followed it would count the 10 bytes
    // again and again, or never end.
    m_dir.symlink(QStringLiteral("リンク/ループ"), m_dir(QStringLiteral("リンク")));
    m_dir.symlink(QStringLiteral("リンク/サブ/上へ"), m_dir(QStringLiteral("リンク/サブ")));
    m_dir.symlink(QStringLiteral("リンク/ファイルへ"), m_dir(QStringLiteral("リンク/本物.txt")));
    // Points to the file of 3,000,000,000 bytes, so following it would show at once as a capped
    // result instead of 10 bytes.
    m_dir.symlink(QStringLiteral("リンク/外へ"), m_dir(QStringLiteral("大きい.bin")));
    m_dir.symlink(QStringLiteral("リンク/壊れ"), m_dir(QStringLiteral("無い")));

    m_dir.symlink(QStringLiteral("フォルダへのリンク"), m_dir(QStringLiteral("写真")));
    m_dir.symlink(QStringLiteral("ファイルへのリンク"), m_dir(QStringLiteral("大きい.bin")));
    m_dir.symlink(QStringLiteral("壊れたリンク"), m_dir(QStringLiteral("無い")));
#endif

    // Makes sure the sparse file really reports its full length; the rows about the cap mean
    // nothing otherwise.
    QCOMPARE(QFileInfo(m_dir(QStringLiteral("大きい.bin"))).size(), 3'000'000'000);
}

void TestFolderSize::sizes_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<bool>("capped");
    QTest::newRow("file") << "報告.txt" << qint64(5) << false;
    QTest::newRow("0-byte file") << "空.txt" << qint64(0) << false;
    QTest::newRow("empty folder") << "空フォルダ" << qint64(0) << false;
    // The text file, the hidden file, the picture and the deepest file add up to 1327 bytes; the
    // empty folders add nothing.
    QTest::newRow("nested tree") << "写真" << qint64(20 + 7 + 1000 + 300) << false;
    QTest::newRow("missing") << "無い" << qint64(0) << false;
    // Three files hold 3,000,000,000 bytes, but any two of them reach 2,000,000,000, where the sum
    // stops. That is why the listing order does not matter.
    QTest::newRow("sum reaches the cap exactly") << "上限" << qint64(2'000'000'000) << true;
    QTest::newRow("sum one byte short of the cap") << "上限未満" << qint64(1'999'999'999) << false;
    // A path that is itself a file is not summed, so the cap does not apply and capped stays
    // false.
    QTest::newRow("single file over the cap") << "大きい.bin" << qint64(3'000'000'000) << false;
    // The sum is not cut down to the cap: the file that passes it counts in full, giving
    // 3,000,000,000 with capped set.
    QTest::newRow("folder of one file over the cap")
        << "大きい一つ" << qint64(3'000'000'000) << true;
    QTest::newRow("links inside are not followed") << "リンク" << qint64(10) << false;
    // A link given as the path itself is followed, unlike the links found during the walk, so this
    // equals the nested tree.
    QTest::newRow("link to a folder") << "フォルダへのリンク" << qint64(1327) << false;
    QTest::newRow("link to a file") << "ファイルへのリンク" << qint64(3'000'000'000) << false;
    QTest::newRow("dangling link") << "壊れたリンク" << qint64(0) << false;
}

void TestFolderSize::sizes()
{
    QFETCH(QString, entry);
    QFETCH(qint64, bytes);
    QFETCH(bool, capped);
#ifdef Q_OS_WIN
    if (entry.contains(QStringLiteral("リンク")))
        QSKIP(FANFILE_NEEDS_SYMLINKS);
#endif
    const int descriptors = openDescriptors();
    const platform::FolderSize size = platform::folderSize(m_dir(entry));
    QCOMPARE(size.bytes, bytes);
    QCOMPARE(size.capped, capped);
    QVERIFY(!size.cancelled);
    QCOMPARE(openDescriptors(), descriptors);
}

void TestFolderSize::cancel_data()
{
    QTest::addColumn<int>("stopAtCall"); // 0: never
    QTest::newRow("at the first call") << 1;
    // The tree has only ten files, so a twelfth call comes only if the walk also asks at other
    // points than files.
    QTest::newRow("deep inside the tree") << 12;
    QTest::newRow("never") << 0;
}

void TestFolderSize::cancel()
{
    QFETCH(int, stopAtCall);
    TestDir dir;
    for (int i = 0; i < 5; ++i) {
        dir.file(QStringLiteral("甲/%1.txt").arg(i), "12");
        dir.file(QStringLiteral("乙/丙/%1.txt").arg(i), "345");
    }
    const int descriptors = openDescriptors();
    // The callback counts before it compares, so its first call sees 1 and a stopAtCall of 0 never
    // matches.
    int calls = 0;
    const platform::FolderSize size = platform::folderSize(
        dir.path(), [&] { return ++calls != stopAtCall; }, 0ms);
    QCOMPARE(openDescriptors(), descriptors);
    QVERIFY(!size.capped);
    if (stopAtCall == 0) {
        QVERIFY(!size.cancelled);
        // Five files of 2 bytes and five of 3 bytes: 10 + 15 = 25.
        QCOMPARE(size.bytes, qint64(5 * 2 + 5 * 3));
        QVERIFY(calls > 0);
    } else {
        QVERIFY(size.cancelled);
        QCOMPARE(calls, stopAtCall); // not called again once it said stop
    }
}

// A plain file is measured without a call, and reaching the cap ends the
// walk before the callback can cancel it.
void TestFolderSize::keepAliveOnlyWhileSumming()
{
    int calls = 0;
    // Says stop whenever it is asked, so a single call would show both in calls and in cancelled.
    const auto refuse = [&] {
        ++calls;
        return false;
    };
    platform::FolderSize size =
        platform::folderSize(m_dir(QStringLiteral("報告.txt")), refuse, 0ms);
    QCOMPARE(size.bytes, qint64(5));
    QVERIFY(!size.cancelled);

    size = platform::folderSize(m_dir(QStringLiteral("大きい一つ")), refuse, 0ms);
    QCOMPARE(size.bytes, qint64(3'000'000'000));
    QVERIFY(size.capped);
    QVERIFY(!size.cancelled);
    QCOMPARE(calls, 0);
}

void TestFolderSize::unreadableParts_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("mode");
    QTest::addColumn<qint64>("bytes");
    // In all three subfolder rows only a.txt counts, 3 bytes. Without the right to enter, listed
    // names cannot be measured; without the right to read, there are no names to measure. The 12
    // bytes in the locked folder are left out and the walk goes on.
    QTest::newRow("subfolder without access") << "" << 0000 << qint64(3);
    QTest::newRow("subfolder that can only be listed") << "" << 0444 << qint64(3);
    QTest::newRow("subfolder that can only be entered") << "" << 0111 << qint64(3);
    QTest::newRow("the folder itself without access") << "鍵" << 0000 << qint64(0);
}

void TestFolderSize::unreadableParts()
{
#ifdef Q_OS_WIN
    QSKIP(FANFILE_NEEDS_MODES);
#else
    if (::geteuid() == 0)
        QSKIP("root ignores permissions");
    QFETCH(QString, entry);
    QFETCH(int, mode);
    QFETCH(qint64, bytes);
    TestDir dir;
    dir.file(QStringLiteral("a.txt"), "abc");
    dir.file(QStringLiteral("鍵/b.txt"), "12345");
    dir.file(QStringLiteral("鍵/内/c.txt"), "1234567");
    const QByteArray locked = QFile::encodeName(dir(QStringLiteral("鍵")));
    QCOMPARE(::chmod(locked.constData(), mode_t(mode)), 0);
    // Declared after dir, so it runs before dir is destroyed, also when a failed QCOMPARE returns
    // early. Without it the locked folder could not be entered for removal.
    const auto restore = qScopeGuard([&] { ::chmod(locked.constData(), 0755); });

    const platform::FolderSize size =
        platform::folderSize(entry.isEmpty() ? dir.path() : dir(entry));
    QCOMPARE(size.bytes, bytes);
    QVERIFY(!size.capped);
    QVERIFY(!size.cancelled);
#endif
}

// Upper folders of a deep tree are closed and reopened on the way back up;
// the files beside the deep branch show that the walk resumed each of them.
void TestFolderSize::deeperThanOpenFolderLimit()
{
    constexpr int depth = 80;
    TestDir dir;
    QString branch;
    // After three rounds branch is "d0/d1/d2/". Each level holds a file of 1 byte and two side
    // folders with 2 and 3 bytes.
    for (int level = 0; level < depth; ++level) {
        // Names vary by level so that the listing order does too: some
        // siblings come after the deep branch.
        branch += QStringLiteral("d%1/").arg(level);
        dir.file(branch + QStringLiteral("f"), "1");
        dir.file(branch + QStringLiteral("s%1/g").arg(level), "22");
        dir.file(branch + QStringLiteral("t%1/h").arg(level), "333");
    }
    const int descriptors = openDescriptors();
    const platform::FolderSize size = platform::folderSize(dir.path());
    // Six bytes at each of 80 levels make 480; a level that was not resumed would leave the sum
    // short.
    QCOMPARE(size.bytes, qint64(depth * (1 + 2 + 3)));
    QCOMPARE(openDescriptors(), descriptors);
}

QTEST_GUILESS_MAIN(TestFolderSize)
#include "tst_foldersize.moc"
