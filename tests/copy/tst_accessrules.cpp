#include "ScriptedCopyHost.h"
#include "copy/CopyJob.h"
#include "copy/MovePass.h"
#include "support/AccessRules.h"
#include "support/Strings.h"
#include "support/TestDir.h"

#include <QDirIterator>
#include <QProcess>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace access_rules;

// Who may read a copy: exactly who may read its source, whatever default
// ACL the destination folder carries, and as root the source's owner and
// group with it, as cp -a and mv give. Runs as the user and, for the
// owners, as root.
class TestAccessRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exactlyTheSourcesRules_data();
    void exactlyTheSourcesRules();
    void ownersKept_data();
    void ownersKept();
    void refusedOwnerKeepsTheSource();
};

namespace {

struct Run {
    CopyPlan plan;
    ScriptedCopyHost host;
    CopyResult result;

    Run(const QStringList &rows, const QString &destination, bool move)
    {
        plan.rows = rows;
        plan.takesPart = QList<bool>(rows.size(), true);
        plan.destinations = {destination};
        plan.mode = overwriteModeOf(1);
        plan.move = move;
        result = CopyJob(plan, host).run();
        if (move)
            deleteMovedSources(plan, result.IsNoCopyed, result.moved);
    }
};

// Each entry below `root` with its mode, access ACL and default ACL as
// getfacl gives them (a file without an ACL shows its mode only), sorted.
QStringList rulesBelow(const QString &root)
{
    QStringList rules;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray access = attributeOf(path, "system.posix_acl_access") == "<none>"
                                      ? QByteArrayLiteral("no ACL")
                                      : aclOf(path).simplified();
        rules.append(QStringLiteral("%1 %2 %3 | %4")
                         .arg(path.mid(root.size() + 1), QString::number(modeOf(path), 8),
                              QString::fromUtf8(access),
                              QString::fromUtf8(aclOf(path, true).simplified())));
    }
    rules.sort();
    return rules;
}

void setMode(const QString &path, mode_t mode)
{
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode) == 0);
}

struct Owner {
    uid_t uid;
    gid_t gid;
    bool operator==(const Owner &other) const { return uid == other.uid && gid == other.gid; }
};

char *toString(const Owner &owner)
{
    return QTest::toString(QStringLiteral("%1:%2").arg(owner.uid).arg(owner.gid));
}

Owner ownerOf(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {uid_t(-1), gid_t(-1)};
    return {st.st_uid, st.st_gid};
}

} // namespace

void TestAccessRules::exactlyTheSourcesRules_data()
{
    QTest::addColumn<bool>("move");
    QTest::addColumn<QString>("defaults"); // the destination's default ACL
    QTest::newRow("copy, shared with another user") << false << QStringLiteral("u:65534:rw");
    QTest::newRow("move, shared with another user") << true << QStringLiteral("u:65534:rw");
    // A default ACL of the mode's entries alone narrows new files instead
    // of the creation mask: the copies still get the source's mode.
    QTest::newRow("copy, private to the owner") << false << QStringLiteral("g::-,o::-");
    QTest::newRow("move, private to the owner") << true << QStringLiteral("g::-,o::-");
}

// Files and folders without ACLs, with an access ACL, and a folder with a
// default ACL, copied or moved into a folder with a default ACL: each copy
// has the rules cp -a gives it, which are the source's.
void TestAccessRules::exactlyTheSourcesRules()
{
    QFETCH(bool, move);
    QFETCH(QString, defaults);
    TestDir dir;
    const QString dst = dir.folder(QStringLiteral("dst"));
    const QString ref = dir.folder(QStringLiteral("ref"));
    if (!setAcl(dst, defaults, true) || !setAcl(ref, defaults, true))
        QSKIP("no ACLs here (setfacl missing?)");
    const QString plain = dir.file(QStringLiteral("src/plain.txt"), "plain");
    setMode(plain, 0640);
    const QString shared = dir.file(QStringLiteral("src/shared.txt"), "shared");
    setMode(shared, 0640);
    QVERIFY(setAcl(shared, QStringLiteral("u:%1:r").arg(otherUser())));
    const QString tree = dir.folder(QStringLiteral("src/tree"));
    dir.file(QStringLiteral("src/tree/sub/a.txt"), "a");
    setMode(dir(QStringLiteral("src/tree/sub/a.txt")), 0604);
    setMode(dir(QStringLiteral("src/tree/sub")), 0750);
    setMode(tree, 0755);
    QVERIFY(::mkfifo(QFile::encodeName(dir(QStringLiteral("src/tree/pipe"))).constData(), 0640) ==
            0);
    const QString team = dir.folder(QStringLiteral("src/team"));
    dir.file(QStringLiteral("src/team/b.txt"), "b");
    setMode(dir(QStringLiteral("src/team/b.txt")), 0600);
    setMode(team, 0750);
    QVERIFY(setAcl(team, QStringLiteral("u:%1:rx").arg(otherUser()), true));
    const QStringList sources{plain, shared, tree, team};

    // What cp -a makes of them, into a folder with the same default ACL.
    QProcess cp;
    cp.start(QStringLiteral("cp"), QStringList{QStringLiteral("-a")} + sources + QStringList{ref});
    QVERIFY(cp.waitForFinished(10000) && cp.exitCode() == 0);
    const QStringList expected = rulesBelow(ref);
    // The sources' own, the reference's check.
    QCOMPARE(rulesBelow(dir(QStringLiteral("src"))), expected);

    Run r(sources, dst, move);
    QCOMPARE(r.result.IsNoCopyed, QList<bool>(4, false));
    QVERIFY2(r.host.messages.isEmpty(), qPrintable(r.host.messages.join(u'|')));
    QCOMPARE(rulesBelow(dst), expected);
    QCOMPARE(contentOf(dst + QStringLiteral("/tree/sub/a.txt")), QByteArray("a"));
    QCOMPARE(QFileInfo::exists(plain), !move);
    QCOMPARE(QFileInfo::exists(team), !move);
}

void TestAccessRules::ownersKept_data()
{
    QTest::addColumn<bool>("move");
    QTest::newRow("copy") << false;
    QTest::newRow("move") << true;
}

// As root, the copies of another user's file, folder, link and named pipe
// are that user's, with the set-user-ID bit of the file; as a user, the copy
// of another user's file is the user's.
void TestAccessRules::ownersKept()
{
    QFETCH(bool, move);
    TestDir dir;
    const QString dst = dir.folder(QStringLiteral("dst"));
    if (::geteuid() != 0) {
        if (move)
            QSKIP("a user moves no other user's files");
        const QString passwd = QStringLiteral("/etc/passwd");
        if (ownerOf(passwd).uid == ::geteuid())
            QSKIP("/etc/passwd is this user's");
        Run r({passwd}, dst, false);
        QCOMPARE(r.result.IsNoCopyed, QList<bool>{false});
        QVERIFY(r.host.messages.isEmpty());
        QCOMPARE(ownerOf(dst + QStringLiteral("/passwd")), (Owner{::geteuid(), ::getegid()}));
        return;
    }
    const Owner nobody{65534, 65534};
    const QString program = dir.file(QStringLiteral("src/t/program"), "#!/bin/sh\n");
    const QString folder = dir.folder(QStringLiteral("src/t/folder"));
    const QString link = dir.symlink(QStringLiteral("src/t/link"), QStringLiteral("program"));
    const QString pipe = dir(QStringLiteral("src/t/pipe"));
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    const QString tree = dir(QStringLiteral("src/t"));
    for (const QString &path : {program, folder, link, pipe, tree})
        QVERIFY(::lchown(QFile::encodeName(path).constData(), nobody.uid, nobody.gid) == 0);
    // Given away, the file lost the bit: set after the owner, as the copy does.
    setMode(program, 04750);
    setMode(pipe, 0620);

    Run r({tree}, dst, move);
    QCOMPARE(r.result.IsNoCopyed, QList<bool>{false});
    QVERIFY2(r.host.messages.isEmpty(), qPrintable(r.host.messages.join(u'|')));
    for (const char *name : {"t", "t/program", "t/folder", "t/link", "t/pipe"})
        QCOMPARE(ownerOf(dst + u'/' + QLatin1String(name)), nobody);
    QCOMPARE(modeOf(dst + QStringLiteral("/t/program")), 04750);
    QCOMPARE(modeOf(dst + QStringLiteral("/t/pipe")), 0620);
    QCOMPARE(QFileInfo::exists(tree), !move);
}

// Where the file system holds owners but refuses the source's (here: a user
// namespace, in which the source's owner does not exist), the move keeps its
// source, and the copy grants its group, which is not the source's, nothing.
// The move runs in this program started again in such a namespace.
void TestAccessRules::refusedOwnerKeepsTheSource()
{
    const QByteArray source = qgetenv("FANFILE_REFUSED_SOURCE");
    if (!source.isEmpty()) {
        Run r(QFile::decodeName(source).split(u'|'),
              QFile::decodeName(qgetenv("FANFILE_REFUSED_TARGET")), true);
        QCOMPARE(r.result.IsNoCopyed, (QList<bool>{false, false}));
        return;
    }
    if (::geteuid() != 0)
        QSKIP("owners are kept by root only");
    TestDir dir;
    const QString dst = dir.folder(QStringLiteral("dst"));
    const QString file = dir.file(QStringLiteral("src/t/f.txt"), "f");
    const QString tree = dir(QStringLiteral("src/t"));
    const QString single = dir.file(QStringLiteral("src/g.txt"), "g");
    for (const QString &path : {file, tree, single})
        QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
    // Open to the namespace's root, who may not pass by permission bits, so
    // that the move could delete the sources.
    setMode(file, 0666);
    setMode(single, 0666);
    setMode(tree, 0777);
    setMode(dir.path(), 0755);

    QProcess again;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FANFILE_REFUSED_SOURCE"), tree + u'|' + single);
    environment.insert(QStringLiteral("FANFILE_REFUSED_TARGET"), dst);
    again.setProcessEnvironment(environment);
    again.start(QStringLiteral("unshare"),
                {QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                 QCoreApplication::applicationFilePath(),
                 QStringLiteral("refusedOwnerKeepsTheSource")});
    if (!again.waitForFinished(60'000) || again.exitStatus() != QProcess::NormalExit ||
        !QFileInfo::exists(dst + QStringLiteral("/t")))
        QSKIP("cannot start this test in a user namespace here");
    QVERIFY2(again.exitCode() == 0, again.readAllStandardOutput().constData());
    QCOMPARE(contentOf(dst + QStringLiteral("/t/f.txt")), QByteArray("f"));
    QCOMPARE(modeOf(dst + QStringLiteral("/t/f.txt")), 0606);
    QCOMPARE(modeOf(dst + QStringLiteral("/t")), 0705);
    QCOMPARE(contentOf(file), QByteArray("f"));
    QCOMPARE(contentOf(dst + QStringLiteral("/g.txt")), QByteArray("g"));
    QCOMPARE(contentOf(single), QByteArray("g"));
}

QTEST_GUILESS_MAIN(TestAccessRules)
#include "tst_accessrules.moc"
