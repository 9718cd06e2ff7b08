// The check of a run's copies: each read back from its device and compared
// with the hash taken as its source was read.
#include "ScriptedCopyHost.h"
#include "copy/CopyJob.h"
#include "copy/CopyTexts.h"
#include "copy/MovePass.h"
#include "copy/VerifyPass.h"
#include "platform/SystemResult.h"
#include "support/FlipFs.h"
#include "support/Privileges.h"
#include "support/Strings.h"
#include "support/TestDir.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

namespace {

constexpr qint64 MiB = 1024 * 1024;

struct Run {
    CopyPlan plan;
    ScriptedCopyHost host;
    CopyResult result;

    Run(const QStringList &rows, const QStringList &destinations, bool move, bool verify = false)
    {
        plan.rows = rows;
        plan.takesPart = QList<bool>(rows.size(), true);
        plan.destinations = destinations;
        plan.mode = OverwriteMode::Ask;
        plan.move = move;
        plan.verify = verify;
    }
    CopyResult &run()
    {
        result = CopyJob(plan, host).run();
        return result;
    }
    MovePassResult deleteMoved()
    {
        return deleteMovedSources(plan, result.IsNoCopyed, result.moved);
    }
    QList<RunItem> items(RunItem::Kind kind) const
    {
        QList<RunItem> found;
        for (const RunItem &item : result.notDone) {
            if (item.kind == kind)
                found.append(item);
        }
        return found;
    }
};

// xxh128sum -c run in `folder` on its checksum list: its exit code, -1
// when the tool is not there.
int checkedByXxhsum(const QString &folder, QByteArray *output = nullptr)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xxh128sum"));
    if (tool.isEmpty())
        return -1;
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, {QStringLiteral("-c"), checksumListName()});
    process.waitForFinished(60'000);
    if (output)
        *output = process.readAll();
    return process.exitCode();
}

} // namespace

class TestVerify : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lyingDiskCaught_data();
    void lyingDiskCaught();
    void provenMoveDeletesItsSources();
    void copyThatCannotBeReadBack_data();
    void copyThatCannotBeReadBack();
    void cancelDuringTheCheck();
    void checksumListReadByXxhsum();
    void singleFileCopyIsNotChecked();
    void laterSourceToTheSamePlace();
};

void TestVerify::lyingDiskCaught_data()
{
    QTest::addColumn<bool>("move");
    QTest::addColumn<bool>("verify");
    QTest::newRow("copy, check off") << false << false;
    QTest::newRow("copy, check on") << false << true;
    QTest::newRow("move, check off") << true << false;
}

// A disk that reads back other bytes than it was given: unnoticed without
// the check; with it (a move always checks) the copy there is caught and
// removed, its row is not copied, a move keeps the source, and the
// destination's message says so. The good destination keeps its copy.
void TestVerify::lyingDiskCaught()
{
    QFETCH(bool, move);
    QFETCH(bool, verify);
    TestDir dir;
    FlipMount mount;
    const QString disk = dir(QStringLiteral("disk"));
    if (!mount.mount(dir(QStringLiteral("backing")), disk))
        QSKIP("mounting a FUSE disk needs root, /dev/fuse and flipfs; these run in the root pass");
    const QByteArray data = randomData(3 * MiB);
    const QString source = dir.file(str("src/写真.bin"), data);
    const QString good = dir.folder(QStringLiteral("good"));
    Run r({source}, {good, disk}, move, verify);
    r.run();
    QCOMPARE(contentOf(good + str("/写真.bin")), data);
    if (!move && !verify) {
        QVERIFY(!r.host.verified);
        QCOMPARE(r.host.messages, QStringList());
        QCOMPARE(r.result.IsNoCopyed, QList<bool>({false}));
        QVERIFY(QFile::exists(disk + str("/写真.bin"))); // damaged, and nobody knows
        return;
    }
    QVERIFY(r.host.verified);
    QCOMPARE(r.host.messages, QStringList({CopyTexts::notVerified(disk, 1, 0)}));
    QCOMPARE(r.result.IsNoCopyed, QList<bool>({true}));
    const QList<RunItem> items = r.items(RunItem::Kind::NotEqual);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].destination, 1);
    QCOMPARE(items[0].source, source);
    QCOMPARE(items[0].target, disk + str("/写真.bin"));
    QCOMPARE(r.result.notDone.size(), 1);
    QVERIFY(!QFile::exists(disk + str("/写真.bin")));
    if (move) {
        r.deleteMoved();
        QCOMPARE(contentOf(source), data);
    }
}

// Every copy read back equal: the move deletes its sources, and nothing is
// reported.
void TestVerify::provenMoveDeletesItsSources()
{
    TestDir dir;
    const QString file = dir.file(QStringLiteral("src/a.bin"), randomData(2 * MiB));
    dir.file(QStringLiteral("src/t/b.txt"), "b");
    dir.file(QStringLiteral("src/t/sub/c.txt"), "c");
    const QString tree = dir(QStringLiteral("src/t"));
    Run r({file, tree}, {dir.folder(QStringLiteral("d1")), dir.folder(QStringLiteral("d2"))}, true);
    r.run();
    QVERIFY(r.host.verified);
    QCOMPARE(r.host.messages, QStringList());
    QCOMPARE(r.result.notDone.size(), 0);
    QCOMPARE(r.result.IsNoCopyed, QList<bool>({false, false}));
    r.deleteMoved();
    QVERIFY(!QFile::exists(file));
    QVERIFY(!QFile::exists(tree));
    QCOMPARE(contentOf(dir(QStringLiteral("d2/t/sub/c.txt"))), QByteArray("c"));
}

void TestVerify::copyThatCannotBeReadBack_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("move");
    QTest::newRow("removed, copy") << "removed" << false;
    QTest::newRow("removed, move") << "removed" << true;
    QTest::newRow("unreadable, move") << "unreadable" << true;
    QTest::newRow("replaced, copy") << "replaced" << false;
}

// A copy gone, made unreadable or replaced by another file after it was
// written: not proven, so its row is not copied and a move keeps its source;
// the message counts it as not readable, and the report gives the reason.
void TestVerify::copyThatCannotBeReadBack()
{
    QFETCH(QString, how);
    QFETCH(bool, move);
#ifdef Q_OS_WIN
    if (how == QLatin1String("unreadable"))
        QSKIP(FANFILE_NEEDS_MODES);
#endif
    if (how == QLatin1String("unreadable") && permissionsIgnored())
        QSKIP("root reads every file");
    TestDir dir;
    const QString a = dir.file(QStringLiteral("src/a.txt"), "aaa");
    const QString b = dir.file(QStringLiteral("src/b.txt"), "bbb");
    const QString d1 = dir.folder(QStringLiteral("d1"));
    const QString d2 = dir.folder(QStringLiteral("d2"));
    Run r({a, b}, {d1, d2}, move, true);
    const QString copy = dir(QStringLiteral("d2/a.txt"));
    r.host.onVerifying = [&] {
        if (how == QLatin1String("removed")) {
            QFile::remove(copy);
        } else if (how == QLatin1String("unreadable")) {
            ::chmod(QFile::encodeName(copy).constData(), 0);
        } else {
            // The same bytes in another file, put in the copy's place.
            const QString other = dir.file(QStringLiteral("other.txt"), "aaa");
            QFile::remove(copy);
            QFile::rename(other, copy);
        }
    };
    r.run();
    QCOMPARE(r.host.messages, QStringList({CopyTexts::notVerified(d2, 0, 1)}));
    QCOMPARE(r.result.IsNoCopyed, QList<bool>({true, false}));
    const QList<RunItem> items = r.items(RunItem::Kind::NotChecked);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].destination, 1);
    QCOMPARE(items[0].target, copy);
#ifdef Q_OS_WIN
    if (how == QLatin1String("removed"))
        QVERIFY(!items[0].reason.isEmpty()); // the system's own words
#else
    if (how == QLatin1String("removed"))
        QCOMPARE(items[0].reason, platform::SystemResult::fromErrno(ENOENT).errorText);
#endif
    else if (how == QLatin1String("unreadable"))
        QCOMPARE(items[0].reason, platform::SystemResult::fromErrno(EACCES).errorText);
    if (move) {
        r.deleteMoved();
        QVERIFY(QFile::exists(a));
        QVERIFY(!QFile::exists(b));
    }
}

// Cancel during the check: what was not read back counts as not proven, so
// a move keeps those sources; no destination is blamed for it.
void TestVerify::cancelDuringTheCheck()
{
    TestDir dir;
    QStringList rows;
    for (int i = 0; i < 3; ++i)
        rows.append(dir.file(QStringLiteral("src/%1.bin").arg(i), randomData(12 * MiB)));
    Run r(rows, {dir.folder(QStringLiteral("d1")), dir.folder(QStringLiteral("d2"))}, true);
    qint64 total = 0, lastDone = 0;
    r.host.onVerifying = [&] { r.host.cancel = true; };
    r.host.onBytes = [&](qint64 t, qint64 done) {
        if (r.host.verified) {
            total = t;
            lastDone = done;
        }
    };
    r.run();
    QVERIFY(r.host.verified);
    QVERIFY(r.result.cancelled);
    QCOMPARE(total, 6 * 12 * MiB);
    QVERIFY(lastDone < total);
    QCOMPARE(r.host.messages, QStringList());
    const QList<RunItem> notChecked = r.items(RunItem::Kind::NotChecked);
    QVERIFY(notChecked.size() >= 5); // the read in flight may just finish
    QCOMPARE(r.result.notDone.size(), notChecked.size());
    r.deleteMoved();
    QSet<QString> kept;
    for (const RunItem &item : notChecked)
        kept.insert(item.source);
    for (const QString &row : std::as_const(rows))
        QCOMPARE(QFile::exists(row), kept.contains(row));
}

// The list in each destination is read by xxh128sum -c, lists the files
// below the destination by their relative paths (Japanese names, folders),
// replaces the run's earlier list whole, and catches a copy changed later.
void TestVerify::checksumListReadByXxhsum()
{
    TestDir dir;
    const QString file = dir.file(str("src/日本語 名.txt"), "one");
    dir.file(str("src/木/葉.txt"), "two");
    dir.file(str("src/木/枝/実.bin"), randomData(MiB));
    const QString tree = dir(str("src/木"));
    const QString d1 = dir.folder(QStringLiteral("d1"));
    const QString d2 = dir.folder(QStringLiteral("d2"));
    for (const bool verify : {true, false}) {
        Run r({file, tree}, {d1, d2}, false, verify);
        r.plan.mode = OverwriteMode::Overwrite;
        r.plan.checksums = true;
        r.run();
        QCOMPARE(r.host.verified, verify);
        for (const QString &d : {d1, d2}) {
            const QByteArray list = contentOf(d + u'/' + checksumListName());
            QCOMPARE(list.count('\n'), 3);
            QVERIFY(
                list.contains(QByteArray(QByteArray("  ") + str("木/枝/実.bin").toUtf8() + "\n")));
            QByteArray output;
            const int code = checkedByXxhsum(d, &output);
            if (code == -1)
                QSKIP("xxh128sum (Debian's xxhash) is not installed");
            QVERIFY2(code == 0, output.constData());
        }
    }
    // A later run lists its own files only.
    Run again({file}, {d1}, false, true);
    again.plan.mode = OverwriteMode::Overwrite;
    again.plan.checksums = true;
    again.run();
    QCOMPARE(contentOf(d1 + u'/' + checksumListName()).count('\n'), 1);
    QCOMPARE(checkedByXxhsum(d1), 0);
    // Days later, the copy is no longer what was copied.
    dir.file(QStringLiteral("d2/") + str("日本語 名.txt"), "One");
    QVERIFY(checkedByXxhsum(d2) != 0);
}

// Copying one file (the auto-copy watch does that) reads nothing back.
void TestVerify::singleFileCopyIsNotChecked()
{
    TestDir dir;
    const QString file = dir.file(QStringLiteral("src/a.txt"), "a");
    const QString d = dir.folder(QStringLiteral("d"));
    Run r({file}, {d}, false, true);
    CopyJob job(r.plan, r.host);
    QVERIFY(job.CopyOneFile(file, d + QStringLiteral("/a.txt")));
    QVERIFY(!r.host.verified);
}

// Two sources of one name into one folder, the second replacing the first
// copy at the user's word: what is there is the second's copy, judged by
// its own hash only, and kept.
void TestVerify::laterSourceToTheSamePlace()
{
    TestDir dir;
    const QString first = dir.file(QStringLiteral("X/same.txt"), "first");
    const QString second = dir.file(QStringLiteral("Z/same.txt"), "second");
    const QString d = dir.folder(QStringLiteral("d"));
    Run r({first, second}, {d}, true);
    r.host.answers.enqueue(CopyHost::Answer::Yes);
    r.run();
    QCOMPARE(r.host.messages, QStringList());
    QCOMPARE(contentOf(d + QStringLiteral("/same.txt")), QByteArray("second"));
    QCOMPARE(r.result.IsNoCopyed, QList<bool>({true, false}));
    QCOMPARE(r.items(RunItem::Kind::NotEqual).size(), 0);
    r.deleteMoved();
    QVERIFY(QFile::exists(first));
    QVERIFY(!QFile::exists(second));
}

QTEST_GUILESS_MAIN(TestVerify)
#include "tst_verify.moc"
