#include "platform/FanOutCopy.h"
#include "support/TestDir.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::CopyStatus;
using platform::CopyTarget;
using platform::Folder;
using platform::NativeName;
using platform::TargetRule;

namespace {

constexpr qint64 MiB = 1024 * 1024;

QByteArray randomData(qint64 size)
{
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(data.data()),
                                          size / qint64(sizeof(quint32)));
    return data;
}

NativeName nameOf(const char *name)
{
    return NativeName::fromText(QString::fromLatin1(name));
}

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The bytes this process has read through read calls so far.
qint64 bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

struct StatOf {
    struct stat st;
    bool ok;
    explicit StatOf(const QString &path)
        : ok(::lstat(QFile::encodeName(path).constData(), &st) == 0)
    {
    }
};

// A source file of `size` bytes: random data, or with `sparse` a hole with
// random data at 1 MiB and just before the end of a larger hole.
QString makeSource(TestDir &dir, qint64 size, bool sparse)
{
    const QString path = dir(QStringLiteral("source/file"));
    if (!sparse) {
        dir.file(QStringLiteral("source/file"), randomData(size));
    } else {
        dir.sparseFile(QStringLiteral("source/file"), size);
        QFile f(path);
        if (f.open(QIODevice::ReadWrite)) {
            f.seek(MiB);
            f.write(randomData(64 * 1024));
            f.seek(size - 3 * MiB);
            f.write(randomData(MiB));
        }
    }
    ::chmod(QFile::encodeName(path).constData(), 0640);
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1600000000, 123456789}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
    return path;
}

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
        for (const Folder &folder : folders)
            targets.push_back({&folder, nameOf("file"), rule, {}, {}});
    }
};

// A small tmpfs, for a target that fills up.
class SmallDisk {
public:
    explicit SmallDisk(const QString &folder, const char *options)
    {
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options) == 0)
            m_mounted = folder;
    }
    ~SmallDisk()
    {
        if (!m_mounted.isEmpty())
            ::umount2(QFile::encodeName(m_mounted).constData(), MNT_DETACH);
    }
    bool mounted() const { return !m_mounted.isEmpty(); }

private:
    QString m_mounted;
};

} // namespace

class TestFanOutCopy : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameBytesEverywhereReadOnce_data();
    void sameBytesEverywhereReadOnce();
    void rulesPerTarget_data();
    void rulesPerTarget();
    void cancelLeavesNothing_data();
    void cancelLeavesNothing();
    void fullTargetLeavesOthersToFinish_data();
    void fullTargetLeavesOthersToFinish();
    void linksAndMissingFolders();
};

void TestFanOutCopy::sameBytesEverywhereReadOnce_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("sparse");
    QTest::addColumn<int>("targets");
    QTest::newRow("empty") << qint64(0) << false << 3;
    QTest::newRow("small") << qint64(5000) << false << 3;
    QTest::newRow("one chunk") << platform::kFanOutChunk << false << 3;
    QTest::newRow("beyond the bound") << platform::kFanOutInFlight + 5 * MiB + 7 << false << 3;
    QTest::newRow("sparse") << 40 * MiB << true << 3;
    QTest::newRow("one target") << 9 * MiB << false << 1;
}

// Every target holds the source's bytes, mode and time, sparse files stay
// sparse, nothing else is left, and the source's data is read once.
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
    const qint64 before = bytesRead();
    const std::vector<platform::CopyOutcome> outcomes =
        platform::copyEntryToTargets(from, nameOf("file"), platform::EntryKind::File, false,
                                     to.targets, [&](qint64 total, qint64 done) {
                                         reports.append({total, done});
                                         return true;
                                     });
    const qint64 read = bytesRead() - before;

    QCOMPARE(int(outcomes.size()), targets);
    // The kernel's copy of one target reads nothing through read calls.
    if (targets > 1) {
        QVERIFY2(read >= size - (sparse ? size : 0) && read < size + 64 * 1024,
                 qPrintable(QStringLiteral("read %1 of %2").arg(read).arg(size)));
        if (sparse)
            QVERIFY2(read < 3 * MiB, qPrintable(QString::number(read)));
    }
    const StatOf src(source);
    for (int i = 0; i < targets; ++i) {
        QCOMPARE(outcomes[size_t(i)].status, CopyStatus::Done);
        QVERIFY(!outcomes[size_t(i)].sourceChanged);
        const QString copy = to.paths[i] + QStringLiteral("/file");
        QVERIFY(contentOf(copy, "missing") == data);
        const StatOf st(copy);
        QVERIFY(st.ok);
        QCOMPARE(st.st.st_mode & 07777, mode_t(0640));
        QCOMPARE(st.st.st_mtim.tv_sec, time_t(1600000000));
        QCOMPARE(st.st.st_mtim.tv_nsec, 123456789L);
        QCOMPARE(outcomes[size_t(i)].target.inode, quint64(st.st.st_ino));
        if (sparse)
            QVERIFY(st.st.st_blocks <= src.st.st_blocks + 8);
        QCOMPARE(entriesOf(to.paths[i]), QStringList{QStringLiteral("file")});
    }
    QVERIFY(!reports.isEmpty());
    QCOMPARE(reports.first().second, qint64(0));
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
    to.targets[3].candidate = [](quint64 n) {
        return NativeName::fromText(n == 0 ? QStringLiteral("file")
                                           : QStringLiteral("file (%1)").arg(n));
    };
    to.targets[4].rule = TargetRule::Replace;
    const platform::FileId kept =
        platform::FileId{quint64(StatOf(dir(QStringLiteral("to4/file"))).st.st_dev),
                         quint64(StatOf(dir(QStringLiteral("to4/file"))).st.st_ino), true};
    to.targets[4].keep = [&](const platform::FileId &id) { return id == kept; };
    to.targets[5] = {&from, nameOf("file"), TargetRule::Replace, {}, {}};
    const platform::FileId replaced =
        platform::FileId{quint64(StatOf(dir(QStringLiteral("to2/file"))).st.st_dev),
                         quint64(StatOf(dir(QStringLiteral("to2/file"))).st.st_ino), true};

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
    for (int i = 0; i < 5; ++i)
        QCOMPARE(entriesOf(to.paths[i]).size(), i == 3 ? 2 : 1);
    QCOMPARE(entriesOf(dir(QStringLiteral("source"))), QStringList{QStringLiteral("file")});
}

void TestFanOutCopy::cancelLeavesNothing_data()
{
    QTest::addColumn<qint64>("size");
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
                                         if (calls++ != cancelAt)
                                             return true;
                                         doneAtCancel = done;
                                         totalAtCancel = total;
                                         return false;
                                     });
    QVERIFY(doneAtCancel >= 0 && doneAtCancel < totalAtCancel);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(outcomes[size_t(i)].status, CopyStatus::Cancelled);
        QCOMPARE(entriesOf(to.paths[i]),
                 i == 1 ? QStringList{QStringLiteral("file")} : QStringList());
    }
    QCOMPARE(contentOf(dir(QStringLiteral("to1/file"))), QByteArray("old"));
}

void TestFanOutCopy::fullTargetLeavesOthersToFinish_data()
{
    QTest::addColumn<qint64>("size");
    QTest::newRow("small") << 3 * MiB;
    QTest::newRow("large") << 40 * MiB;
}

// A target whose disk fills up fails alone, leaving nothing on that disk;
// the targets before and after it are complete.
void TestFanOutCopy::fullTargetLeavesOthersToFinish()
{
    QFETCH(qint64, size);
    if (::geteuid() != 0)
        QSKIP("mounting a small disk needs root");
    TestDir dir;
    const QString source = makeSource(dir, size, false);
    const QByteArray data = contentOf(source);
    const Folder from = Folder::open(dir(QStringLiteral("source")));
    const QString full = dir.folder(QStringLiteral("to1"));
    const SmallDisk disk(full, "size=1m");
    if (!disk.mounted())
        QSKIP("cannot mount a tmpfs here");
    Targets to(dir, 3);
    const auto outcomes = platform::copyEntryToTargets(
        from, nameOf("file"), platform::EntryKind::File, false, to.targets);
    QCOMPARE(outcomes[1].status, CopyStatus::Failed);
    QCOMPARE(outcomes[1].error.code, ENOSPC);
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
    TestDir dir;
    dir.folder(QStringLiteral("source"));
    dir.symlink(QStringLiteral("source/link"), QStringLiteral("elsewhere"));
    const Folder from = Folder::open(dir(QStringLiteral("source")));
    Targets to(dir, 2);
    const Folder missing;
    to.targets.push_back({&missing, nameOf("link"), TargetRule::FailIfExists, {}, {}});
    for (CopyTarget &target : to.targets)
        target.name = nameOf("link");
    const auto outcomes = platform::copyEntryToTargets(
        from, nameOf("link"), platform::EntryKind::Unknown, false, to.targets);
    QCOMPARE(outcomes[0].status, CopyStatus::Done);
    QCOMPARE(outcomes[1].status, CopyStatus::Done);
    QCOMPARE(outcomes[2].status, CopyStatus::Failed);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(QFile::symLinkTarget(to.paths[i] + QStringLiteral("/link")),
                 dir(QStringLiteral("to%1/elsewhere").arg(i)));
}

QTEST_GUILESS_MAIN(TestFanOutCopy)
#include "tst_fanoutcopy.moc"
