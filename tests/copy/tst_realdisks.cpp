#include "ScriptedCopyHost.h"
#include "copy/CopyJob.h"
#include "copy/CopyTexts.h"
#include "copy/MovePass.h"
#include "platform/FileCopy.h"
#include "platform/PlatformError.h"
#include "support/NameSwapper.h"
#include "support/Strings.h"
#include "support/TestDir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

using Answer = CopyHost::Answer;
using namespace Qt::StringLiterals;

// Copies and moves on disks as users have them, each mounted for the test
// (so these run as root only): a data disk below the destination, a FAT
// stick that ignores letter case, a destination that fills up, a shared
// folder with another user's link in it.
class TestRealDisks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void moveIsDurableOnTheDiskItWrote();
    void otherSpellingOfTheSource_data();
    void otherSpellingOfTheSource();
    void fileOntoItselfByAnotherSpelling_data();
    void fileOntoItselfByAnotherSpelling();
    void ownCopyIsNeverDeletedAsASource();
    void targetThereInAnySpelling();
    void questionOnlyForATargetOnTheStick_data();
    void questionOnlyForATargetOnTheStick();
    void moveIsDurableOnAFuseStick();
    void moveKeepsSourcesWhenTheDaemonIsGone();
    void caseInsensitiveVolumeLosesNothing_data();
    void caseInsensitiveVolumeLosesNothing();
    void fullDestinationToldOnce_data();
    void fullDestinationToldOnce();
    void spaceCheckedAsTheCopyNeeds_data();
    void spaceCheckedAsTheCopyNeeds();
    void anotherUsersLinkIsNotFollowed();
    void linkSwappedWhileCopyingIsNotFollowed();
    void linkTextIsJudgedOnTheWay_data();
    void linkTextIsJudgedOnTheWay();
    void stickWithoutOwnersTakesAMove();
};

namespace {

// Runs a program; its output in `output`, when given.
bool run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!output)
        process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    const bool ok = process.waitForFinished(60'000) &&
                    process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (output)
        *output = process.readAllStandardOutput();
    return ok;
}

QString tool(const QString &name)
{
    return QStandardPaths::findExecutable(
        name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin")});
}

// A disk image of `size` bytes, all unwritten.
bool emptyImage(const QString &path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

// A file system mounted at a folder for the life of the object.
class Mount {
public:
    ~Mount()
    {
        if (m_fuse && !run(QStringLiteral("fusermount"), {QStringLiteral("-u"), m_at}))
            run(QStringLiteral("fusermount"), {QStringLiteral("-u"), QStringLiteral("-z"), m_at});
        else if (!m_at.isEmpty())
            ::umount2(QFile::encodeName(m_at).constData(), MNT_DETACH);
        if (!m_loop.isEmpty())
            run(tool(QStringLiteral("losetup")), {QStringLiteral("-d"), m_loop});
    }

    bool tmpfs(const QString &at, const QByteArray &size)
    {
        return kernel("tmpfs", at, "size=" + size);
    }

    // A file system of the kernel's without a device (tmpfs, ramfs, overlay).
    bool kernel(const char *type, const QString &at, const QByteArray &options = {})
    {
        if (::mount(type, QFile::encodeName(at).constData(), type, 0,
                    options.isEmpty() ? nullptr : options.constData()) != 0)
            return false;
        m_at = at;
        return true;
    }

    // An ext4 image on a loop device: a data disk.
    bool ext4(const QString &image, const QString &at)
    {
        const QString mkfs = tool(QStringLiteral("mkfs.ext4"));
        if (mkfs.isEmpty() || !emptyImage(image, 32 << 20) ||
            !run(mkfs, {QStringLiteral("-q"), QStringLiteral("-F"), image}) ||
            !run(QStringLiteral("mount"),
                 {QStringLiteral("-o"), QStringLiteral("loop"), image, at}))
            return false;
        m_at = at;
        return true;
    }

    // A FAT image through FUSE: a USB stick, read-only unless `writable`.
    // With `asDevice` the daemon writes a loop device on the image, as it
    // writes a stick's device: what it wrote stays in the device's cache
    // until written out, and the image file holds what reached the device.
    bool fat(const QString &image, const QString &at, bool asDevice = false, bool writable = true)
    {
        const QString mkfs = tool(QStringLiteral("mkfs.fat"));
        const QString fusefat = tool(QStringLiteral("fusefat"));
        if (mkfs.isEmpty() || fusefat.isEmpty() || !emptyImage(image, 16 << 20))
            return false;
        QString device = image;
        if (asDevice) {
            QByteArray loop;
            if (!run(tool(QStringLiteral("losetup")),
                     {QStringLiteral("--find"), QStringLiteral("--show"), image}, &loop))
                return false;
            m_loop = device = QString::fromLocal8Bit(loop.trimmed());
        }
        if (!run(mkfs, {device}) ||
            !run(fusefat, {QStringLiteral("-o"),
                           writable ? QStringLiteral("rw+") : QStringLiteral("ro"), device, at}))
            return false;
        m_at = at;
        m_fuse = true;
        return true;
    }

    // Ends the FUSE daemon of the mount, as a crash would, and waits until
    // the mount answers that it is gone.
    bool killDaemon()
    {
        const QByteArray at = QFile::encodeName(m_at);
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (pid.toInt() <= 0 || !cmdline.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> words = cmdline.readAll().split('\0');
            if (words.value(0).endsWith("fusefat") && words.contains(at))
                ::kill(pid.toInt(), SIGKILL);
        }
        for (int i = 0; i < 500; ++i) {
            struct statfs fs;
            if (::statfs(at.constData(), &fs) != 0 && errno == ENOTCONN)
                return true;
            QThread::msleep(10);
        }
        return false;
    }

private:
    QString m_at;
    QString m_loop;
    bool m_fuse = false;
};

// A FAT stick (read-only unless `writable`) mounted at `dir`/stick for the
// life of `fat`; empty when this machine cannot make one.
QString stickIn(TestDir &dir, Mount &fat, bool writable = true)
{
    const QString stick = dir.folder(QStringLiteral("stick"));
    return fat.fat(dir(QStringLiteral("stick.img")), stick, false, writable) ? stick : QString();
}

struct Run {
    CopyPlan plan;
    ScriptedCopyHost host;
    CopyResult result;

    Run(const QStringList &rows, const QStringList &destinations, int mode, bool move)
    {
        plan.rows = rows;
        plan.takesPart = QList<bool>(rows.size(), true);
        plan.destinations = destinations;
        plan.mode = overwriteModeOf(mode);
        plan.move = move;
    }
    void run() { result = CopyJob(plan, host).run(); }
    MovePassResult deleteMoved()
    {
        return deleteMovedSources(plan, result.IsNoCopyed, result.moved);
    }
};

QByteArray marker(qsizetype size)
{
    QByteArray tag =
        "fanfile-durable-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    QByteArray data;
    while (data.size() < size)
        data += tag;
    return data.left(size);
}

// The contents of the files directly in `folder`, sorted.
QList<QByteArray> contentsIn(const QString &folder)
{
    QList<QByteArray> contents;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        contents.append(contentOf(folder + u'/' + name));
    std::sort(contents.begin(), contents.end());
    return contents;
}

} // namespace

void TestRealDisks::init()
{
    if (::geteuid() != 0)
        QSKIP("mounting needs root; these run in the root pass");
}

// The destination's entry is a link to a folder on another disk: the data
// of a move must be on that disk before the sources go. Read back from the
// disk image without any sync, what is only in the cache is not there.
void TestRealDisks::moveIsDurableOnTheDiskItWrote()
{
    TestDir dir;
    const QString data = dir.folder(QStringLiteral("data"));
    Mount disk;
    if (!disk.ext4(dir(QStringLiteral("data.img")), data))
        QSKIP("cannot make and mount an ext4 image here");
    const QString home = dir.folder(QStringLiteral("home"));
    dir.folder(QStringLiteral("data/写真"));
    dir.symlink(QStringLiteral("home/写真"), data + QStringLiteral("/写真"));
    const QByteArray content = marker(256 << 10);
    dir.file(QStringLiteral("src/写真/海.jpg"), content);

    Run r({dir(QStringLiteral("src/写真"))}, {home}, 1, true);
    r.run();
    QCOMPARE(r.result.IsNoCopyed, QList<bool>{false});
    QVERIFY(r.host.waitedForDisk);
    QVERIFY(r.deleteMoved().refusalText.isEmpty());
    QVERIFY(!QFileInfo::exists(dir(QStringLiteral("src/写真"))));

    QFile image(dir(QStringLiteral("data.img")));
    QVERIFY(image.open(QIODevice::ReadOnly));
    QVERIFY2(image.readAll().contains(content), "the moved data is not on the data disk");
}

void TestRealDisks::otherSpellingOfTheSource_data()
{
    QTest::addColumn<QString>("row");         // on the stick
    QTest::addColumn<QString>("destination"); // on the stick
    QTest::addColumn<bool>("inside"); // refused as inside the source, else as the same folder
    QTest::addColumn<int>("mode");
    const struct {
        const char *name, *row, *destination;
        bool inside;
    } cases[] = {
        {"folder into its folder's other spelling", "a/docs", "A", false},
        {"file into its folder's other spelling", "a/docs/x.txt", "A/DOCS", false},
        {"folder into itself in another case", "a/docs", "A/Docs", false},
        {"destination inside the source in another case", "a", "A/DOCS/sub", true},
    };
    for (int mode = 0; mode < 3; ++mode) {
        for (const auto &c : cases)
            QTest::addRow("%s, mode %d", c.name, mode)
                << str(c.row) << str(c.destination) << c.inside << mode;
    }
}

// On a FAT stick through FUSE each spelling of a name has an inode number
// of its own. A move into another spelling of the source's own place is
// refused with the same message as by identity: no question, nothing
// copied onto itself, nothing deleted.
void TestRealDisks::otherSpellingOfTheSource()
{
    QFETCH(QString, row);
    QFETCH(QString, destination);
    QFETCH(bool, inside);
    QFETCH(int, mode);
    TestDir dir;
    Mount fat;
    const QString stick = stickIn(dir, fat);
    if (stick.isEmpty())
        QSKIP("cannot make and mount a FAT image here (dosfstools, fusefat)");
    dir.file(QStringLiteral("stick/a/docs/x.txt"), "x");
    dir.file(QStringLiteral("stick/a/docs/sub/y.txt"), "y");
    const QStringList before = treeOf(stick);
    const QString source = stick + u'/' + row;
    const QString target = stick + u'/' + destination;

    Run r({source}, {target}, mode, true);
    r.run();
    QCOMPARE(r.host.messages,
             QStringList{inside ? CopyTexts::destinationInsideSource(source, target)
                                : CopyTexts::sameFolder(source)});
    QCOMPARE(r.host.questions, QStringList());
    QCOMPARE(r.result.IsNoCopyed, QList<bool>{true});
    QVERIFY(r.deleteMoved().refusalText.isEmpty());
    QCOMPARE(treeOf(stick), before);
}

void TestRealDisks::fileOntoItselfByAnotherSpelling_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("ask") << 0;
    QTest::newRow("overwrite") << 1;
    QTest::newRow("numbered") << 2;
}

// The copy of a file onto another spelling of itself is refused as the same
// file, in the platform's copy under every rule and in the single-file copy
// of the job, which asks nothing about the source itself.
void TestRealDisks::fileOntoItselfByAnotherSpelling()
{
    QFETCH(int, mode);
    TestDir dir;
    Mount fat;
    const QString stick = stickIn(dir, fat);
    if (stick.isEmpty())
        QSKIP("cannot make and mount a FAT image here (dosfstools, fusefat)");
    const QString source = dir.file(QStringLiteral("stick/a/x.txt"), "only copy");
    const QString other = stick + QStringLiteral("/A/X.TXT");

    const platform::Folder from = platform::Folder::open(stick + QStringLiteral("/a"));
    const platform::Folder to = platform::Folder::open(stick + QStringLiteral("/A"));
    const platform::TargetRule rules[] = {platform::TargetRule::FailIfExists,
                                          platform::TargetRule::Replace,
                                          platform::TargetRule::Numbered};
    const platform::CopyOutcome outcome = platform::copyEntry(
        from, platform::NativeName::fromText(QStringLiteral("x.txt")), platform::EntryKind::File,
        false, to, platform::NativeName::fromText(QStringLiteral("X.TXT")), rules[mode],
        [](quint64 n) {
            return platform::NativeName::fromText(QStringLiteral("X (%1).TXT").arg(n));
        });
    QCOMPARE(int(outcome.status), int(platform::CopyStatus::SameFile));

    Run r({}, {}, mode, false);
    CopyJob job(r.plan, r.host);
    QVERIFY(!job.CopyOneFile(source, other));
    QCOMPARE(r.host.questions, QStringList());
    QCOMPARE(r.host.messages, QStringList{CopyTexts::sameFolder(source)});
    QCOMPARE(treeOf(stick), strings({"a/", "a/x.txt = only copy"}));
}

// A source that is, under another spelling, a copy the move wrote earlier in
// the run is not deleted: the copy would go with it.
void TestRealDisks::ownCopyIsNeverDeletedAsASource()
{
    TestDir dir;
    Mount fat;
    const QString stick = stickIn(dir, fat);
    if (stick.isEmpty())
        QSKIP("cannot make and mount a FAT image here (dosfstools, fusefat)");
    dir.file(QStringLiteral("stick/sub/x.txt"), "old");
    const QString tree = dir.folder(QStringLiteral("src/sub"));
    dir.file(QStringLiteral("src/sub/x.txt"), "new");
    const QString other = dir.folder(QStringLiteral("other"));
    const QString ownCopy = stick + QStringLiteral("/SUB/X.TXT");

    Run r({tree, ownCopy}, {stick, other}, 1, true);
    r.run();
    QCOMPARE(r.result.IsNoCopyed, (QList<bool>{false, false}));
    const MovePassResult pass = r.deleteMoved();
    QVERIFY(pass.refusalText.isEmpty());
    QCOMPARE(pass.kept, (QList<bool>{false, true}));
    QCOMPARE(contentOf(stick + QStringLiteral("/sub/x.txt")), QByteArray("new"));
    QCOMPARE(contentOf(other + QStringLiteral("/sub/x.txt")), QByteArray("new"));
}

// A move onto a FUSE FAT stick: once the job is done, before the sources go,
// every moved file is on the stick's device with the folder entries that
// name it, as an unplug would leave it. The image file is read as the loop
// device left it, without any sync: what the daemon wrote and only the
// device's cache holds is not in it. (This proves the way out of the kernel's
// caches; fusefat itself keeps no data back.)
void TestRealDisks::moveIsDurableOnAFuseStick()
{
    TestDir dir;
    const QString stick = dir.folder(QStringLiteral("stick"));
    Mount fat;
    if (!fat.fat(dir(QStringLiteral("stick.img")), stick, true))
        QSKIP("cannot make and mount a FAT stick on a loop device here");
    QList<QByteArray> tags;
    QStringList names;
    // More folders than the durable write holds open at once.
    for (int i = 0; i < 70; ++i) {
        const QByteArray content = marker(i % 20 == 0 ? 40 << 10 : 1000);
        tags.append(content.left(40));
        names.append(QStringLiteral("photos/%1/p%2.jpg").arg(i).arg(i));
        dir.file(QStringLiteral("src/") + names.last(), content);
    }
    dir.file(QStringLiteral("single.txt"), marker(4096));
    tags.append(contentOf(dir(QStringLiteral("single.txt"))).left(40));

    Run r({dir(QStringLiteral("src/photos")), dir(QStringLiteral("single.txt"))}, {stick}, 1, true);
    r.run();
    QCOMPARE(r.result.IsNoCopyed, (QList<bool>{false, false}));
    QVERIFY(r.host.waitedForDisk);
    QVERIFY(r.deleteMoved().refusalText.isEmpty());
    QVERIFY(!QFileInfo::exists(dir(QStringLiteral("src/photos"))));

    QFile image(dir(QStringLiteral("stick.img")));
    QVERIFY(image.open(QIODevice::ReadOnly));
    const QByteArray onDevice = image.readAll();
    for (const QByteArray &tag : std::as_const(tags))
        QVERIFY2(onDevice.contains(tag), "moved data is not on the stick's device");
    // The folders and entries that name the files are there too.
    const QString copy = dir(QStringLiteral("unplugged.img"));
    QVERIFY(QFile::copy(image.fileName(), copy));
    QByteArray listing;
    QVERIFY(run(tool(QStringLiteral("fsck.fat")),
                {QStringLiteral("-n"), QStringLiteral("-l"), copy}, &listing));
    names.append(QStringLiteral("single.txt"));
    for (const QString &name : std::as_const(names))
        QVERIFY2(listing.contains(QByteArray("/" + name.toUtf8() + " ")), qPrintable(name));
}

// The stick's daemon ends before the copies are out: nothing is deleted, and
// the user is told why.
void TestRealDisks::moveKeepsSourcesWhenTheDaemonIsGone()
{
    TestDir dir;
    Mount fat;
    const QString stick = stickIn(dir, fat);
    if (stick.isEmpty())
        QSKIP("cannot make and mount a FAT image here (dosfstools, fusefat)");
    const QStringList sources = {dir.file(QStringLiteral("src/a.txt"), "a"),
                                 dir.file(QStringLiteral("src/t/b.txt"), "b")};
    struct Host : ScriptedCopyHost {
        Mount *mount = nullptr;
        bool killed = false;
        void waitingForDisk() override
        {
            ScriptedCopyHost::waitingForDisk();
            killed = mount->killDaemon();
        }
    };
    Run r({sources[0], dir(QStringLiteral("src/t"))}, {stick}, 1, true);
    Host host;
    host.mount = &fat;
    r.result = CopyJob(r.plan, host).run();
    QVERIFY(host.killed);
    QCOMPARE(r.result.IsNoCopyed, (QList<bool>{true, true}));
    QCOMPARE(host.messages,
             QStringList{CopyTexts::notDurable(stick, platform::systemErrorText(ENOTCONN))});
    QVERIFY(r.deleteMoved().refusalText.isEmpty());
    for (const QString &source : sources)
        QVERIFY(QFileInfo::exists(source));
}

// The copy that must not replace anything is refused as "the target is
// there" for an entry of the target's name in any letter case the stick
// takes for it, file or folder, and nothing there changes.
void TestRealDisks::targetThereInAnySpelling()
{
    TestDir dir;
    Mount fat;
    const QString stick = stickIn(dir, fat);
    if (stick.isEmpty())
        QSKIP("cannot make and mount a FAT image here (dosfstools, fusefat)");
    dir.file(QStringLiteral("stick/Readme.txt"), "old");
    dir.folder(QStringLiteral("stick/Notes"));
    const platform::Folder to = platform::Folder::open(stick);
    const platform::Folder from = platform::Folder::open(dir.folder(QStringLiteral("src")));
    for (const char *name : {"Readme.txt", "README.TXT", "readme.txt", "NOTES", "notes"}) {
        const platform::NativeName native = platform::NativeName::fromText(QLatin1String(name));
        dir.file(QStringLiteral("src/") + QLatin1String(name), "new");
        const platform::CopyOutcome outcome =
            platform::copyEntry(from, native, platform::EntryKind::Unknown, true, to, native,
                                platform::TargetRule::FailIfExists);
        QVERIFY2(outcome.status == platform::CopyStatus::TargetExists, name);
        QFile::remove(dir(QStringLiteral("src/") + QLatin1String(name)));
    }
    QCOMPARE(
        QDir(stick).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
        strings({"Notes", "Readme.txt"}));
    QCOMPARE(contentOf(stick + QStringLiteral("/Readme.txt")), QByteArray("old"));
}

void TestRealDisks::questionOnlyForATargetOnTheStick_data()
{
    QTest::addColumn<QString>("case_");
    QTest::addColumn<QString>("name"); // of the source
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("message"); // "failure", "stopped" or none
    QTest::addColumn<bool>("noCopyed");
    QTest::addColumn<int>("modeAfter");
    // The question, answered with its Cancel: overwritten, and the mode
    // switched.
    QTest::newRow("the same name there")
        << "there" << str("Readme.txt") << true << "" << false << 1;
    QTest::newRow("another letter case there")
        << "there" << str("README.TXT") << true << "" << false << 1;
    // No target there: no question, whatever else fails.
    QTest::newRow("a name the stick refuses")
        << "" << str("what?.txt") << false << "failure" << true << 0;
    QTest::newRow("a read-only stick")
        << "readonly" << str("Readme.txt") << false << "stopped" << true << 0;
}

// On a stick that ignores letter case, the ask mode asks about a target of
// the source's name in any spelling, and about nothing else.
void TestRealDisks::questionOnlyForATargetOnTheStick()
{
    QFETCH(QString, case_);
    QFETCH(QString, name);
    QFETCH(bool, asked);
    QFETCH(QString, message);
    QFETCH(bool, noCopyed);
    QFETCH(int, modeAfter);
    TestDir dir;
    Mount fat;
    const QString stick = stickIn(dir, fat, case_ != QLatin1String("readonly"));
    if (stick.isEmpty())
        QSKIP("cannot make and mount a FAT image here (dosfstools, fusefat)");
    if (case_ == QLatin1String("there"))
        dir.file(QStringLiteral("stick/Readme.txt"), "old");
    const QString source = dir.file(QStringLiteral("src/") + name, "new");

    Run r({source}, {stick}, 0, false);
    r.host.answers.enqueue(Answer::Cancel);
    r.run();

    QCOMPARE(r.host.questions.size(), asked ? 1 : 0);
    QStringList messages;
    if (message == QLatin1String("failure"))
        messages << CopyTexts::failure(source, stick);
    else if (message == QLatin1String("stopped"))
        messages << CopyTexts::destinationStopped(stick, platform::systemErrorText(EROFS), 1);
    QCOMPARE(r.host.messages, messages);
    QCOMPARE(r.result.IsNoCopyed, QList<bool>{noCopyed});
    QCOMPARE(itemIndexOf(r.result.mode), modeAfter);
    // One file of that name at most, with the data the answer chose.
    const QList<QByteArray> onStick = contentsIn(stick);
    if (case_ == QLatin1String("there"))
        QCOMPARE(onStick, QList<QByteArray>{"new"});
    else
        QVERIFY(onStick.isEmpty());
}

void TestRealDisks::caseInsensitiveVolumeLosesNothing_data()
{
    QTest::addColumn<QStringList>("names"); // of the two sources, in row order
    QTest::addColumn<bool>("sameFolder");   // both in one folder, moved as one tree
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QList<bool>>("noCopyed");
    QTest::addColumn<int>("copies"); // files on the volume afterwards
    const QStringList ab = strings({"Readme.txt", "README.txt"});
    const QStringList ba = strings({"README.txt", "Readme.txt"});
    for (const QStringList &names : {ab, ba}) {
        const QByteArray order = names.first().toUtf8();
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::addRow("%s, %s", order.constData(), name) << names << false;
        };
        row("overwrite") << 1 << int(Answer::Yes) << QList<bool>{false, true} << 1;
        row("numbered") << 2 << int(Answer::Yes) << QList<bool>{false, false} << 2;
        row("ask, No") << 0 << int(Answer::No) << QList<bool>{false, true} << 1;
        // Replaced at the user's word: the first source's copy is gone.
        row("ask, Yes") << 0 << int(Answer::Yes) << QList<bool>{true, false} << 1;
        row("ask, Cancel") << 0 << int(Answer::Cancel) << QList<bool>{true, false} << 1;
    }
    const QStringList tree = strings({"a.txt", "A.txt"});
    QTest::newRow("one folder, overwrite")
        << tree << true << 1 << int(Answer::Yes) << QList<bool>{true} << 1;
    QTest::newRow("one folder, ask, Yes")
        << tree << true << 0 << int(Answer::Yes) << QList<bool>{true} << 1;
    QTest::newRow("one folder, numbered")
        << tree << true << 2 << int(Answer::Yes) << QList<bool>{false} << 2;
}

// Two names that the volume takes for one: whatever the mode and the
// answer, every source's data is still there, at the source or on the stick.
void TestRealDisks::caseInsensitiveVolumeLosesNothing()
{
    QFETCH(QStringList, names);
    QFETCH(bool, sameFolder);
    QFETCH(int, mode);
    QFETCH(int, answer);
    QFETCH(QList<bool>, noCopyed);
    QFETCH(int, copies);
    TestDir dir;
    Mount fat;
    const QString stick = stickIn(dir, fat);
    if (stick.isEmpty())
        QSKIP("cannot make and mount a FAT image here (dosfstools, fusefat)");
    const QStringList sources = {
        dir.file((sameFolder ? QStringLiteral("t/") : QStringLiteral("X/")) + names[0], "first"),
        dir.file((sameFolder ? QStringLiteral("t/") : QStringLiteral("Z/")) + names[1], "second")};
    const QStringList rows = sameFolder ? QStringList{dir(QStringLiteral("t"))} : sources;

    Run r(rows, {stick}, mode, true);
    r.host.answers.enqueue(Answer(answer));
    r.run();
    QCOMPARE(r.result.IsNoCopyed, noCopyed);
    QVERIFY(r.deleteMoved().refusalText.isEmpty());

    const QString target = sameFolder ? stick + QStringLiteral("/t") : stick;
    const QList<QByteArray> onStick = contentsIn(target);
    QCOMPARE(onStick.size(), copies);
    for (const QString &source : sources) {
        const QByteArray content = source == sources[0] ? "first" : "second";
        QVERIFY2(QFileInfo::exists(source) || onStick.contains(content),
                 qPrintable(source + QStringLiteral(" is lost")));
    }
}

void TestRealDisks::fullDestinationToldOnce_data()
{
    QTest::addColumn<bool>("goOn");
    QTest::newRow("go on after the question") << true;
    QTest::newRow("cancel at the question") << false;
}

// A destination that fills up is tried no more: one message with the count
// of files not copied there, while the other destination gets everything.
// Before anything is written, one question tells the shortfall.
void TestRealDisks::fullDestinationToldOnce()
{
    QFETCH(bool, goOn);
    TestDir dir;
    const QString small = dir.folder(QStringLiteral("small"));
    Mount tmpfs;
    if (!tmpfs.tmpfs(small, "1m"))
        QSKIP("cannot mount a tmpfs here");
    const QString big = dir.folder(QStringLiteral("big"));
    const QByteArray block(64 << 10, 'x');
    for (int i = 0; i < 40; ++i)
        dir.file(QStringLiteral("src/t/%1.bin").arg(i, 2, 10, QLatin1Char('0')), block);
    const QString single = dir.file(QStringLiteral("src/single.bin"), block);

    Run r({dir(QStringLiteral("src/t")), single}, {small, big}, 1, true);
    r.host.goOn = goOn;
    r.run();
    QCOMPARE(r.host.goOnQuestions.size(), 1);
    QVERIFY(r.host.goOnQuestions[0].startsWith(u'"' + small + u'"'));
    if (!goOn) {
        QVERIFY(r.result.cancelled);
        QCOMPARE(r.result.IsNoCopyed, (QList<bool>{true, true}));
        QVERIFY(QDir(small).isEmpty() && QDir(big).isEmpty());
        return;
    }
    QCOMPARE(r.result.IsNoCopyed, (QList<bool>{true, true}));
    QCOMPARE(QDir(big + QStringLiteral("/t")).entryList(QDir::Files).size(), 40);
    QVERIFY(QFileInfo::exists(big + QStringLiteral("/single.bin")));
    const qsizetype copied = QDir(small + QStringLiteral("/t")).entryList(QDir::Files).size() +
                             (QFileInfo::exists(small + QStringLiteral("/single.bin")) ? 1 : 0);
    QVERIFY(copied < 20);
    QCOMPARE(r.host.messages, QStringList{CopyTexts::destinationStopped(
                                  small, platform::systemErrorText(ENOSPC), 41 - copied)});
    // No partial file is left in the full destination.
    for (const QString &name :
         QDir(small + QStringLiteral("/t")).entryList(QDir::Files | QDir::Hidden))
        QCOMPARE(QFileInfo(small + QStringLiteral("/t/") + name).size(), qint64(block.size()));
    // The move keeps every source.
    QVERIFY(r.deleteMoved().refusalText.isEmpty());
    QCOMPARE(QDir(dir(QStringLiteral("src/t"))).entryList(QDir::Files).size(), 40);
    QVERIFY(QFileInfo::exists(single));
}

void TestRealDisks::spaceCheckedAsTheCopyNeeds_data()
{
    QTest::addColumn<QString>("source");      // plain, sparse, overlay
    QTest::addColumn<QString>("destination"); // tmpfs (1 MB), ramfs (tells no size)
    QTest::addColumn<bool>("asked");
    QTest::newRow("2 MB onto 1 MB") << u"plain"_s << u"tmpfs"_s << true;
    QTest::newRow("sparse, 64 KB of data in 200 MB") << u"sparse"_s << u"tmpfs"_s << false;
    QTest::newRow("2 MB onto a file system without a size") << u"plain"_s << u"ramfs"_s << false;
    // An overlay tells the space of its upper layer, which holds nothing.
    QTest::newRow("2 MB from an overlay onto 1 MB") << u"overlay"_s << u"tmpfs"_s << true;
}

// The question about space comes where the copy would not fit, counting
// what the copy writes, and only where the destination tells its size.
void TestRealDisks::spaceCheckedAsTheCopyNeeds()
{
    QFETCH(QString, source);
    QFETCH(QString, destination);
    QFETCH(bool, asked);
    TestDir dir;
    const QString to = dir.folder(QStringLiteral("to"));
    Mount target;
    if (destination == u"tmpfs"_s ? !target.tmpfs(to, "1m") : !target.kernel("ramfs", to))
        QSKIP("cannot mount the destination here");
    const QByteArray data(64 << 10, 's');
    QString row = dir.file(QStringLiteral("lower/t/big.bin"), QByteArray(2 << 20, 'b'));
    Mount upper, overlay;
    if (source == u"sparse"_s) {
        row = dir.file(QStringLiteral("sparse.bin"), data);
        QFile file(row);
        QVERIFY(file.resize(200 << 20)); // a hole after the data
    } else if (source == u"overlay"_s) {
        const QString layers = dir.folder(QStringLiteral("layers"));
        const QString merged = dir.folder(QStringLiteral("merged"));
        if (!upper.tmpfs(layers, "64m"))
            QSKIP("cannot mount a tmpfs here");
        dir.folder(QStringLiteral("layers/upper"));
        dir.folder(QStringLiteral("layers/work"));
        if (!overlay.kernel("overlay", merged,
                            "lowerdir=" + QFile::encodeName(dir(QStringLiteral("lower"))) +
                                ",upperdir=" + QFile::encodeName(layers) +
                                "/upper,workdir=" + QFile::encodeName(layers) + "/work"))
            QSKIP("cannot mount an overlay here");
        row = merged + QStringLiteral("/t");
    }

    Run r({row}, {to}, 1, false);
    r.host.goOn = false;
    r.run();
    QCOMPARE(r.host.goOnQuestions.size(), asked ? 1 : 0);
    if (asked) {
        QVERIFY(r.host.goOnQuestions[0].startsWith(u'"' + to + u'"'));
        QVERIFY(QDir(to).isEmpty());
        return;
    }
    QCOMPARE(r.result.IsNoCopyed, QList<bool>{false});
    const QString copy = to + u'/' + QFileInfo(row).fileName();
    QCOMPARE(QFileInfo(copy).size(), QFileInfo(row).size());
}

// In a folder others can write, a link made by another user where a folder
// of the copy goes is not followed: the folder fails with the failure
// message, its row is marked, and nothing reaches where the link points.
void TestRealDisks::anotherUsersLinkIsNotFollowed()
{
    TestDir dir;
    const QString victim = dir.folder(QStringLiteral("reports"));
    dir.file(QStringLiteral("reports/plan.txt"), "mine");
    const QString shared = dir.folder(QStringLiteral("shared"));
    dir.folder(QStringLiteral("shared/t"));
    const QString link = dir.symlink(QStringLiteral("shared/t/sub"), victim);
    QVERIFY(::lchown(QFile::encodeName(link).constData(), 65534, 65534) == 0);
    dir.file(QStringLiteral("src/t/sub/plan.txt"), "theirs");
    dir.file(QStringLiteral("src/t/top.txt"), "top");
    // A link of this user's own is followed as before.
    dir.folder(QStringLiteral("mine"));
    dir.symlink(QStringLiteral("shared/own"), dir(QStringLiteral("mine")));
    dir.file(QStringLiteral("src/own/o.txt"), "o");

    Run r({dir(QStringLiteral("src/t")), dir(QStringLiteral("src/own"))}, {shared}, 1, true);
    r.run();
    QCOMPARE(r.result.IsNoCopyed, (QList<bool>{true, false}));
    QCOMPARE(r.host.messages, QStringList{CopyTexts::failure(dir(QStringLiteral("src/t/sub")),
                                                             shared + QStringLiteral("/t"))});
    QCOMPARE(contentOf(victim + QStringLiteral("/plan.txt")), QByteArray("mine"));
    QCOMPARE(contentOf(shared + QStringLiteral("/t/top.txt")), QByteArray("top"));
    QCOMPARE(contentOf(dir(QStringLiteral("mine/o.txt"))), QByteArray("o"));
    QVERIFY(r.deleteMoved().refusalText.isEmpty());
    QVERIFY(QFileInfo::exists(dir(QStringLiteral("src/t/sub/plan.txt"))));
    QVERIFY(!QFileInfo::exists(dir(QStringLiteral("src/own"))));
}

// Another user who swaps their link with this user's own in a loop, each
// swap one exchange of the two names, may turn the name round between the
// judging of the link and the opening of its folder, and back again: the
// copy goes through the user's own link or fails, never through theirs.
void TestRealDisks::linkSwappedWhileCopyingIsNotFollowed()
{
    TestDir dir;
    const QString victim = dir.folder(QStringLiteral("reports"));
    const QString mine = dir.folder(QStringLiteral("mine"));
    const QString shared = dir.folder(QStringLiteral("shared"));
    const QString t = dir.folder(QStringLiteral("shared/t"));
    dir.symlink(QStringLiteral("shared/t/sub"), mine);
    const QString theirs = dir.symlink(QStringLiteral("shared/t/other"), victim);
    QVERIFY(::lchown(QFile::encodeName(theirs).constData(), 65534, 65534) == 0);
    dir.file(QStringLiteral("src/t/sub/plan.txt"), "copied");

    NameSwapper swapper(t, "sub", "other");
    int runs = 0;
    int followed = 0;
    int refused = 0;
    QElapsedTimer clock;
    clock.start();
    while (runs < 20000 && clock.elapsed() < 3000 && QDir(victim).isEmpty()) {
        ++runs;
        Run r({dir(QStringLiteral("src/t"))}, {shared}, 1, false);
        r.run();
        if (r.result.IsNoCopyed == QList<bool>{true})
            ++refused;
        if (QFile::remove(mine + QStringLiteral("/plan.txt")))
            ++followed;
    }
    const long swaps = swapper.stop();
    qInfo("%d runs, %d through the own link, %d refused, %ld swaps in %lld ms", runs, followed,
          refused, swaps, qint64(clock.elapsed()));
    QVERIFY2(QDir(victim).isEmpty(),
             qPrintable(QStringLiteral("run %1 went through the other user's link").arg(runs)));
    // Both links stood at the name while copies looked at it.
    QVERIFY(followed > 0 && refused > 0);
}

// The text of a link is followed as the system follows it (relative to the
// folder holding the link, ".." from where a link led), and every link it
// leads through is judged like the first.
void TestRealDisks::linkTextIsJudgedOnTheWay_data()
{
    QTest::addColumn<QString>("text");   // of this user's link shared/t/sub; "@" is the test folder
    QTest::addColumn<QString>("hop");    // text of the link shared/t/hop; none when empty
    QTest::addColumn<bool>("hopTheirs"); // hop is another user's
    QTest::addColumn<QString>("reached"); // where the copy goes; refused when empty

    QTest::newRow("relative") << "../../mine"
                              << "" << false << "mine";
    QTest::newRow("absolute") << "@/mine/"
                              << "" << false << "mine";
    QTest::newRow("through an own link") << "hop"
                                         << "../../mine" << false << "mine";
    QTest::newRow("back out of where a link led") << "hop/../b"
                                                  << "../../deep/a" << false << "deep/b";
    QTest::newRow("through another user's link") << "hop"
                                                 << "../../reports" << true << "";
    QTest::newRow("another user's link on the way") << "hop/inner"
                                                    << "../../reports" << true << "";
    QTest::newRow("another user's absolute link") << "./hop"
                                                  << "@/reports" << true << "";
    QTest::newRow("a loop") << "hop"
                            << "sub" << false << "";
}

void TestRealDisks::linkTextIsJudgedOnTheWay()
{
    QFETCH(QString, text);
    QFETCH(QString, hop);
    QFETCH(bool, hopTheirs);
    QFETCH(QString, reached);
    TestDir dir;
    const QString victim = dir.folder(QStringLiteral("reports/inner"));
    const QStringList places = {
        dir.folder(QStringLiteral("mine")), dir.folder(QStringLiteral("deep/a")),
        dir.folder(QStringLiteral("deep/b")), victim, dir(QStringLiteral("reports"))};
    const QString shared = dir.folder(QStringLiteral("shared"));
    dir.folder(QStringLiteral("shared/t"));
    const auto inTest = [&](QString link) { return link.replace(u'@', dir.path()); };
    dir.symlink(QStringLiteral("shared/t/sub"), inTest(text));
    if (!hop.isEmpty()) {
        const QString link = dir.symlink(QStringLiteral("shared/t/hop"), inTest(hop));
        if (hopTheirs)
            QVERIFY(::lchown(QFile::encodeName(link).constData(), 65534, 65534) == 0);
    }
    dir.file(QStringLiteral("src/t/sub/plan.txt"), "copied");

    Run r({dir(QStringLiteral("src/t"))}, {shared}, 1, false);
    r.run();
    QCOMPARE(r.result.IsNoCopyed, QList<bool>{reached.isEmpty()});
    for (const QString &place : places) {
        const bool expected = !reached.isEmpty() && place == dir(reached);
        QCOMPARE(QFileInfo::exists(place + QStringLiteral("/plan.txt")), expected);
    }
    if (hopTheirs)
        QCOMPARE(r.host.messages, QStringList{CopyTexts::failure(dir(QStringLiteral("src/t/sub")),
                                                                 shared + QStringLiteral("/t"))});
}

// A FAT stick holds no owners or modes: root's move of another user's
// files onto it is complete without them, and the sources go.
void TestRealDisks::stickWithoutOwnersTakesAMove()
{
    TestDir dir;
    const QString stick = dir.folder(QStringLiteral("stick"));
    Mount fat;
    if (!fat.fat(dir(QStringLiteral("stick.img")), stick))
        QSKIP("cannot make and mount a FAT image here (dosfstools, fusefat)");
    const QString file = dir.file(QStringLiteral("src/t/group.txt"), "group");
    const QString folder = dir(QStringLiteral("src/t"));
    for (const QString &path : {file, folder})
        QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
    QVERIFY(::chmod(QFile::encodeName(file).constData(), 0664) == 0);

    Run r({folder}, {stick}, 1, true);
    r.run();
    QCOMPARE(r.result.IsNoCopyed, QList<bool>{false});
    QVERIFY2(r.host.messages.isEmpty(), qPrintable(r.host.messages.join(u'|')));
    QVERIFY(r.deleteMoved().refusalText.isEmpty());
    QCOMPARE(contentOf(stick + QStringLiteral("/t/group.txt")), QByteArray("group"));
    QVERIFY(!QFileInfo::exists(folder));
}

QTEST_GUILESS_MAIN(TestRealDisks)
#include "tst_realdisks.moc"
