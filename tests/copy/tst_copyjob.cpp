#include "ScriptedCopyHost.h"
#include "copy/CopyJob.h"
#include "copy/CopyTexts.h"
#include "copy/MovePass.h"
#include "platform/PlatformError.h"
#include "support/Privileges.h"
#include "support/Strings.h"
#include "support/TestDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cerrno>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

using Answer = CopyHost::Answer;

// The copy job without windows: the overwrite policy within one run, the
// rows it marks, cancel accounting, what a move may delete, and trees as
// the file system holds them.
class TestCopyJob : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameNameTwiceInOneRun_data();
    void sameNameTwiceInOneRun();
    void namesThatOnlyFoldAlike_data();
    void namesThatOnlyFoldAlike();
    void questionOnlyForAnExistingTarget_data();
    void questionOnlyForAnExistingTarget();
    void noToAllKeepsEveryLaterTarget();
    void numberedNameTakenMeanwhile();
    void skipsMarkTheRow_data();
    void skipsMarkTheRow();
    void cancelMarksTheRowInHandAndLater();
    void oneFileCancelledBeforeItStarts();
    void moveDeletesOnlyWhatWasCopied_data();
    void moveDeletesOnlyWhatWasCopied();
    void hardLinkedFilesAreMoved();
    void treeAsTheFileSystemHoldsIt();
    void newFoldersStayPrivateUntilDone();
    void noNamedPartialFile_data();
    void noNamedPartialFile();
    void failingDestinationToldOnce_data();
    void failingDestinationToldOnce();
    void engineRules_data();
    void engineRules();
    void treeOneLevelDeeper();
    void refusedFolderFailsOnlyItsTree_data();
    void refusedFolderFailsOnlyItsTree();
    void moveOfAFolderRowEndingWithASeparator();
    void failedListingIsTold();
    void folderMadeDuringTheCopy();
    void cancelLeavesWholeCopiesOnly_data();
    void cancelLeavesWholeCopiesOnly();
    void questionsInTheOrderOfOneDestinationAfterAnother_data();
    void questionsInTheOrderOfOneDestinationAfterAnother();
    void moveKeepsASourceOneOfWhoseCopiesFailed();
    void eachSourceReadOnce();
    void refusedAttributesToldOncePerDestination_data();
    void refusedAttributesToldOncePerDestination();
};

namespace {

#ifndef Q_OS_WIN
// The names in `folder` as raw bytes, sorted.
QList<QByteArray> rawNames(const QByteArray &folder)
{
    QList<QByteArray> names;
    if (DIR *dir = ::opendir(folder.constData())) {
        while (const dirent *e = ::readdir(dir)) {
            const QByteArray name(e->d_name);
            if (name != "." && name != "..")
                names.append(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}
#endif

struct Run {
    CopyPlan plan;
    ScriptedCopyHost host;
    CopyResult result;

    Run(const QStringList &rows, const QStringList &destinations, int mode, bool move = false)
    {
        plan.rows = rows;
        plan.takesPart = QList<bool>(rows.size(), true);
        plan.destinations = destinations;
        plan.mode = overwriteModeOf(mode);
        plan.move = move;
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
};

#ifdef Q_OS_WIN
// The 8.3 short name the system gives `name` in a folder of its own, or
// an empty text where it gives none.
QString shortAliasOf(const QString &name)
{
    TestDir scratch;
    const QString path = QDir::toNativeSeparators(scratch.file(name, "x"));
    wchar_t buffer[MAX_PATH];
    const DWORD n =
        ::GetShortPathNameW(reinterpret_cast<const wchar_t *>(path.utf16()), buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return {};
    const QString alias = QDir::fromNativeSeparators(QString::fromWCharArray(buffer, int(n)))
                              .section(QLatin1Char('/'), -1);
    return alias == name ? QString() : alias;
}
#endif

#ifndef Q_OS_WIN
mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

void chmodPath(const QString &path, mode_t mode)
{
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// Takes every file descriptor of the process but a few, until released.
class Descriptors {
public:
    ~Descriptors() { release(); }
    void leave(int free)
    {
        if (m_limited)
            return;
        m_limited = ::getrlimit(RLIMIT_NOFILE, &m_saved) == 0;
        rlimit low = m_saved;
        low.rlim_cur = std::min<rlim_t>(m_saved.rlim_cur, 1024);
        ::setrlimit(RLIMIT_NOFILE, &low);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            m_taken.push_back(fd);
        for (int i = 0; i < free && !m_taken.empty(); ++i) {
            ::close(m_taken.back());
            m_taken.pop_back();
        }
    }
    void release()
    {
        for (const int fd : m_taken)
            ::close(fd);
        m_taken.clear();
        if (m_limited)
            ::setrlimit(RLIMIT_NOFILE, &m_saved);
        m_limited = false;
    }

private:
    std::vector<int> m_taken;
    rlimit m_saved{};
    bool m_limited = false;
};
#endif

// The root of the file system, which has no name.
QString rootFolder()
{
    return QDir::toNativeSeparators(QDir::rootPath());
}

} // namespace

// The second source's name is the first's, or on Windows the 8.3 short name
// the first's copy gets: either way the name of a target this run wrote.
void TestCopyJob::sameNameTwiceInOneRun_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("present");         // a target of that name before the run
    QTest::addColumn<bool>("shortName");       // the second source under the 8.3 name
    QTest::addColumn<QList<int>>("answers");   // Answer values, in order
    QTest::addColumn<QStringList>("expected"); // the destination afterwards, @ the name
    QTest::addColumn<QList<bool>>("noCopyed");
    QTest::addColumn<int>("questions");
    QTest::addColumn<int>("modeAfter");
    const auto row = [](const char *name, int mode, bool present, QList<int> answers,
                        QStringList expected, QList<bool> noCopyed, int questions, int modeAfter) {
        for (const bool shortName : {false, true}) {
            QTest::newRow(shortName ? qPrintable(QLatin1String(name) + QLatin1String(", 8.3 name"))
                                    : name)
                << mode << present << shortName << answers << expected << noCopyed << questions
                << modeAfter;
        }
    };
    // Overwriting without asking never replaces what this run wrote.
    row("overwrite", 1, false, {}, strings({"@ = X"}), {false, true}, 0, 1);
    row("overwrite, old target", 1, true, {}, strings({"@ = X"}), {false, true}, 0, 1);
    row("numbered", 2, false, {}, strings({"@(1) = Z", "@ = X"}), {false, false}, 0, 2);
    row("ask, No", 0, false, {int(Answer::No)}, strings({"@ = X"}), {false, true}, 1, 0);
    // Replacing it at the user's word keeps the first source: its copy is gone.
    row("ask, Yes", 0, false, {int(Answer::Yes)}, strings({"@ = Z"}), {true, false}, 1, 0);
    // After Cancel every other file is overwritten, but the run's own target
    // still brings the question.
    row("ask, Cancel, then No", 0, true, {int(Answer::Cancel), int(Answer::No)}, strings({"@ = X"}),
        {false, true}, 2, 1);
}

void TestCopyJob::sameNameTwiceInOneRun()
{
    QFETCH(int, mode);
    QFETCH(bool, present);
    QFETCH(bool, shortName);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, expected);
    QFETCH(QList<bool>, noCopyed);
    QFETCH(int, questions);
    QFETCH(int, modeAfter);
    QString first = QStringLiteral("report.txt");
    QString second = first;
    if (shortName) {
#ifdef Q_OS_WIN
        first = QStringLiteral("Documents-long-name.txt");
        second = shortAliasOf(first);
        if (second.isEmpty())
            QSKIP("this file system gives no 8.3 short names");
#else
        QSKIP("8.3 short names are Windows' own");
#endif
    }
    // The numbered copy is named after the second source.
    for (QString &entry : expected) {
        entry = entry.startsWith(QLatin1String("@(1)"))
                    ? QString(QFileInfo(second).completeBaseName() + QStringLiteral("(1).") +
                              QFileInfo(second).suffix() + entry.mid(4))
                    : QString(first + entry.mid(1));
    }
    // Copied and moved: the destination ends the same; a move deletes
    // exactly the sources whose copy is still there, so both files' data
    // are somewhere afterwards.
    for (const bool move : {false, true}) {
        TestDir dir;
        const QStringList rows = {dir.file(QStringLiteral("X/") + first, "X"),
                                  dir.file(QStringLiteral("Z/") + second, "Z")};
        const QString dst = dir.folder(QStringLiteral("dst"));
        if (present)
            dir.file(QStringLiteral("dst/") + first, "old");
        Run r(rows, {dst}, mode, move);
        for (int a : answers)
            r.host.answers.enqueue(Answer(a));
        r.run();

        QStringList tree;
        for (const QString &name : QDir(dst).entryList(QDir::Files, QDir::Name))
            tree << name + QStringLiteral(" = ") +
                        QString::fromUtf8(contentOf(dst + u'/' + name, "<missing>"));
        QCOMPARE(tree, expected);
        QCOMPARE(r.result.IsNoCopyed, noCopyed);
        QCOMPARE(r.host.questions.size(), questions);
        QCOMPARE(itemIndexOf(r.result.mode), modeAfter);
        if (mode == 1)
            QCOMPARE(r.host.messages, QStringList{CopyTexts::sameNameInRun(
                                          rows[1], QDir::toNativeSeparators(dst + u'/' + second))});
        if (!move)
            continue;
        QVERIFY(r.deleteMoved().refusalText.isEmpty());
        for (int i = 0; i < 2; ++i)
            QCOMPARE(QFile::exists(rows[i]), noCopyed[i]);
    }
}

void TestCopyJob::namesThatOnlyFoldAlike_data()
{
    QTest::addColumn<QStringList>("names"); // of the two sources, in row order
    QTest::addColumn<int>("old");           // the source whose name has an old target
    QTest::addColumn<int>("mode");
    const QStringList cases = strings({"Foo.txt", "foo.txt"});
    // The composed and the decomposed form of one name.
    const QStringList forms = {QStringLiteral("caf\u00e9.txt"), QStringLiteral("cafe\u0301.txt")};
    for (const auto &[label, names] : {std::pair("case", cases), std::pair("form", forms)}) {
        for (int old = 0; old < 2; ++old) {
            QTest::addRow("%s, old target of source %d, overwrite", label, old + 1)
                << names << old << 1;
            QTest::addRow("%s, old target of source %d, ask, Yes", label, old + 1)
                << names << old << 0;
        }
    }
}

// Where the file system tells the names apart, two sources whose names only
// fold alike are two files: each replaces its own old target, neither is
// taken for a copy this run made, and the move deletes both.
void TestCopyJob::namesThatOnlyFoldAlike()
{
#ifdef Q_OS_WIN
    QSKIP("Windows folds letter case");
#else
    QFETCH(QStringList, names);
    QFETCH(int, old);
    QFETCH(int, mode);
    TestDir dir;
    const QStringList rows = {dir.file(QStringLiteral("s1/") + names[0], "first"),
                              dir.file(QStringLiteral("s2/") + names[1], "second")};
    const QString dst = dir.folder(QStringLiteral("D"));
    dir.file(QStringLiteral("D/") + names[old], "old");
    Run r(rows, {dst}, mode, true);
    r.run();

    QCOMPARE(r.host.messages, QStringList());
    QCOMPARE(r.host.questions.size(), mode == 0 ? 1 : 0);
    QCOMPARE(r.result.IsNoCopyed, (QList<bool>{false, false}));
    QCOMPARE(rawNames(QFile::encodeName(dst)).size(), 2);
    QCOMPARE(contentOf(dst + u'/' + names[0]), QByteArray("first"));
    QCOMPARE(contentOf(dst + u'/' + names[1]), QByteArray("second"));
    QVERIFY(r.deleteMoved().refusalText.isEmpty());
    QVERIFY(!QFile::exists(rows[0]) && !QFile::exists(rows[1]));
#endif
}

void TestCopyJob::questionOnlyForAnExistingTarget_data()
{
    QTest::addColumn<QString>("case_");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("message");      // "failure", "stopped" or none
    QTest::addColumn<QStringList>("expected"); // the destination afterwards
    QTest::addColumn<bool>("noCopyed");
    QTest::addColumn<int>("modeAfter");
    const char *modes[] = {"ask", "overwrite", "numbered"};
    for (int mode = 0; mode < 3; ++mode) {
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::addRow("%s, %s", name, modes[mode]) << QString::fromLatin1(name) << mode;
        };
        // Whatever the mode, a copy that fails for any other reason than a
        // target of that name is told as a failure, with no question.
        row("unreadable source") << false << "failure" << QStringList() << true << mode;
        row("unreadable source, target there")
            << false << "failure" << strings({"f.txt = old"}) << true << mode;
        row("unreadable source folder") << false << "failure" << QStringList() << true << mode;
        // A folder whose entries cannot be looked at is left out unasked
        // and untold, as any folder the system refuses to list.
        row("unreadable folder in a tree")
            << false << "" << strings({"t/", "t/sub/"}) << true << mode;
        row("target folder not writable") << false << "stopped" << QStringList() << true << mode;
    }
    // The question comes for a target that is there; its Cancel overwrites
    // and switches the mode.
    QTest::newRow("target there, ask")
        << "target there" << 0 << true << "" << strings({"f.txt = new"}) << false << 1;
    QTest::newRow("target there, overwrite")
        << "target there" << 1 << false << "" << strings({"f.txt = new"}) << false << 1;
    QTest::newRow("target there, numbered")
        << "target there" << 2 << false << "" << strings({"f(1).txt = new", "f.txt = old"}) << false
        << 2;
}

// The overwrite question comes only when an entry of the target's name is
// there. Every other failure of the copy is told with the failure message
// (or, for the destination as a whole, once at the end), the row is marked
// and the mode stays, even where the question would have been answered
// with its Cancel.
void TestCopyJob::questionOnlyForAnExistingTarget()
{
    QFETCH(QString, case_);
    QFETCH(int, mode);
    QFETCH(bool, asked);
    QFETCH(QString, message);
    QFETCH(QStringList, expected);
    QFETCH(bool, noCopyed);
    QFETCH(int, modeAfter);
    const bool permissions = case_ != QLatin1String("target there");
#ifdef Q_OS_WIN
    if (permissions)
        QSKIP(FANFILE_NEEDS_MODES);
#endif
    if (permissions && permissionsIgnored())
        QSKIP("root reads and writes everything");
    TestDir dir;
    QString row = dir.file(QStringLiteral("src/f.txt"), "new");
    const QString dst = dir.folder(QStringLiteral("dst"));
    QStringList restore; // folders whose mode the test changed
#ifndef Q_OS_WIN
    const auto setMode = [&](const QString &path, mode_t bits) {
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), bits), 0);
        if (QFileInfo(path).isDir() || bits == 0)
            restore.prepend(path);
    };
    if (case_ == QLatin1String("unreadable source folder")) {
        // The file's folder may be listed but not searched: the file
        // cannot even be looked at.
        setMode(dir(QStringLiteral("src")), 0444);
    } else if (case_.startsWith(QLatin1String("unreadable source"))) {
        setMode(row, 0);
        if (case_.endsWith(QLatin1String("target there")))
            dir.file(QStringLiteral("dst/f.txt"), "old");
    } else if (case_ == QLatin1String("unreadable folder in a tree")) {
        dir.file(QStringLiteral("t/sub/f.txt"), "new");
        row = dir(QStringLiteral("t"));
        setMode(dir(QStringLiteral("t/sub")), 0444);
    } else if (case_ == QLatin1String("target folder not writable")) {
        setMode(dst, 0555);
    }
#endif
    if (case_ == QLatin1String("target there"))
        dir.file(QStringLiteral("dst/f.txt"), "old");

    Run r({row}, {dst}, mode);
    r.host.answers.enqueue(Answer::Cancel);
    r.run();
#ifndef Q_OS_WIN
    for (const QString &path : std::as_const(restore))
        ::chmod(QFile::encodeName(path).constData(), 0755);
#endif

    QCOMPARE(r.host.questions.size(), asked ? 1 : 0);
    QStringList messages;
    if (message == QLatin1String("failure"))
        messages << CopyTexts::failure(row, dst);
#ifndef Q_OS_WIN
    else if (message == QLatin1String("stopped"))
        messages << CopyTexts::destinationStopped(dst, platform::systemErrorText(EACCES), 1);
#endif
    QCOMPARE(r.host.messages, messages);
    QCOMPARE(treeOf(dst), expected);
    QCOMPARE(r.result.IsNoCopyed, QList<bool>{noCopyed});
    QCOMPARE(itemIndexOf(r.result.mode), modeAfter);
    QCOMPARE(r.host.modeChanges, modeAfter == mode ? 0 : 1);
}

// No to All: this and every later target that is there is kept as if No
// were answered each time, without another question; new targets are still
// copied, the rows are marked as for No, and the mode stays.
void TestCopyJob::noToAllKeepsEveryLaterTarget()
{
    TestDir dir;
    for (const char *name : {"t/1.txt", "t/2.txt", "t/sub/3.txt", "single.txt"}) {
        dir.file(QStringLiteral("src/") + QLatin1String(name), "new");
        dir.file(QStringLiteral("dst/") + QLatin1String(name), "old");
    }
    dir.file(QStringLiteral("src/t/fresh.txt"), "new");
    const QString fresh = dir.file(QStringLiteral("src/fresh.txt"), "new");
    const QString dst = dir(QStringLiteral("dst"));
    Run r({dir(QStringLiteral("src/single.txt")), dir(QStringLiteral("src/t")), fresh}, {dst}, 0,
          true);
    for (const Answer answer : {Answer::Yes, Answer::NoToAll, Answer::Yes})
        r.host.answers.enqueue(answer);
    r.run();

    // The second question was the last; the Yes left in the script is unused.
    QCOMPARE(r.host.questions.size(), 2);
    QCOMPARE(r.host.answers.size(), 1);
    QCOMPARE(treeOf(dst),
             strings({"fresh.txt = new", "single.txt = new", "t/", "t/1.txt = old", "t/2.txt = old",
                      "t/fresh.txt = new", "t/sub/", "t/sub/3.txt = old"}));
    QCOMPARE(r.result.IsNoCopyed, (QList<bool>{false, true, false}));
    QVERIFY(r.host.messages.isEmpty());
    QCOMPARE(r.result.mode, OverwriteMode::Ask);
    QCOMPARE(r.host.modeChanges, 0);
    // A move keeps the tree whose targets were kept.
    QVERIFY(r.deleteMoved().refusalText.isEmpty());
    QVERIFY(!QFileInfo::exists(dir(QStringLiteral("src/single.txt"))));
    QVERIFY(QFileInfo::exists(dir(QStringLiteral("src/t/1.txt"))));
    QVERIFY(!QFileInfo::exists(fresh));
}

// A numbered copy never replaces a name taken while its data was copied,
// and a dangling link takes its name.
void TestCopyJob::numberedNameTakenMeanwhile()
{
    TestDir dir;
    const QString source = dir.file(QStringLiteral("src/a.txt"), "new");
    const QString dst = dir.folder(QStringLiteral("dst"));
    dir.symlink(QStringLiteral("dst/a(1).txt"), QStringLiteral("nowhere"));
    Run r({source}, {dst}, 2);
    // Taken once the job has chosen to copy, before the copy names its file.
    bool taken = false;
    r.host.onFileStarted = [&](const QString &) {
        if (!taken)
            taken = QFile::copy(source, dst + QStringLiteral("/a.txt"));
    };
    r.run();
    QVERIFY(taken);
    QCOMPARE(
        QDir(dst).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
        strings({"a(1).txt", "a(2).txt", "a.txt"}));
    QCOMPARE(contentOf(dst + QStringLiteral("/a(2).txt")), QByteArray("new"));
#ifndef Q_OS_WIN // a shell link there, which is a file
    QVERIFY(QFileInfo(dst + QStringLiteral("/a(1).txt")).isSymLink());
#endif
    QCOMPARE(r.result.IsNoCopyed, QList<bool>{false});
}

void TestCopyJob::skipsMarkTheRow_data()
{
    QTest::addColumn<QString>("case_");
    QTest::addColumn<bool>("message");
    QTest::newRow("unreadable subfolder") << "unreadable" << false;
    QTest::newRow("socket in the tree") << "socket" << true;
    QTest::newRow("empty folder that cannot be made") << "blocked" << true;
    QTest::newRow("destination is the source's folder by a link") << "linked" << true;
}

// Whatever is left out of a tree marks its row, so that a move keeps it.
void TestCopyJob::skipsMarkTheRow()
{
    QFETCH(QString, case_);
    QFETCH(bool, message);
#ifdef Q_OS_WIN
    if (case_ == QLatin1String("unreadable"))
        QSKIP(FANFILE_NEEDS_MODES);
    if (case_ == QLatin1String("socket"))
        QSKIP(FANFILE_NEEDS_POSIX_FILES);
    if (case_ == QLatin1String("linked"))
        QSKIP(FANFILE_NEEDS_SYMLINKS);
#endif
    if (case_ == QLatin1String("unreadable") && permissionsIgnored())
        QSKIP("root reads every folder");
    TestDir dir;
    const QString tree = dir.folder(QStringLiteral("t"));
    dir.file(QStringLiteral("t/keep.txt"), "k");
    QString dst = dir.folder(QStringLiteral("dst"));
#ifndef Q_OS_WIN
    if (case_ == QLatin1String("unreadable")) {
        dir.file(QStringLiteral("t/closed/secret.txt"), "s");
        ::chmod(QFile::encodeName(dir(QStringLiteral("t/closed"))).constData(), 0);
    } else if (case_ == QLatin1String("socket")) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(dir(QStringLiteral("t/sock")));
        QVERIFY(size_t(path.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
    } else
#endif
        if (case_ == QLatin1String("blocked")) {
        dir.folder(QStringLiteral("t/empty"));
        dir.file(QStringLiteral("dst/t/empty"), "a file in the folder's place");
    } else {
        dst = dir.symlink(QStringLiteral("alias"), dir.path());
    }
    Run r({tree}, {dst}, 1, true);
    r.run();
    QCOMPARE(r.result.IsNoCopyed, QList<bool>{true});
    QCOMPARE(r.host.messages.size(), message ? 1 : 0);
    QVERIFY(r.deleteMoved().refusalText.isEmpty());
    QCOMPARE(contentOf(dir(QStringLiteral("t/keep.txt"))), QByteArray("k"));
#ifndef Q_OS_WIN
    if (case_ == QLatin1String("unreadable"))
        ::chmod(QFile::encodeName(dir(QStringLiteral("t/closed"))).constData(), 0755);
#endif
}

// A cancel already asked for when the file's turn comes copies nothing and
// starts no file.
void TestCopyJob::oneFileCancelledBeforeItStarts()
{
    TestDir dir;
    const QString source = dir.file(QStringLiteral("src/a.txt"), "new");
    const QString folder = dir.folder(QStringLiteral("dst"));
    ScriptedCopyHost host;
    host.cancel = true;
    CopyPlan plan;
    plan.mode = OverwriteMode::Overwrite;
    QVERIFY(!CopyJob(plan, host).CopyOneFile(source, folder + QStringLiteral("/a.txt")));
    QCOMPARE(treeOf(folder), QStringList());
    QVERIFY(host.files.isEmpty());
    QVERIFY(host.messages.isEmpty());
}

void TestCopyJob::cancelMarksTheRowInHandAndLater()
{
    TestDir dir;
    QStringList rows;
    for (int i = 1; i <= 3; ++i)
        rows << dir.file(QStringLiteral("src/%1").arg(i), QByteArray::number(i));
    const QString d1 = dir.folder(QStringLiteral("d1"));
    const QString d2 = dir.folder(QStringLiteral("d2"));
    Run r(rows, {d1, d2}, 1);
    // During row 2, which goes to both destinations at once: what is
    // there of it is whole, and nothing of row 3 is tried.
    r.host.onYield = [&] { r.host.cancel = r.host.cancel || r.host.steps == 3; };
    r.run();
    QVERIFY(r.result.cancelled);
    QCOMPARE(r.result.IsNoCopyed, QList<bool>({false, true, true}));
    QVERIFY(r.host.steps <= 4);
    for (const QString &d : {d1, d2}) {
        QCOMPARE(contentOf(d + QStringLiteral("/1")), QByteArray("1"));
        QCOMPARE(contentOf(d + QStringLiteral("/2"), "2"), QByteArray("2"));
        QVERIFY(!QFile::exists(d + QStringLiteral("/3")));
    }
}

void TestCopyJob::moveDeletesOnlyWhatWasCopied_data()
{
    QTest::addColumn<QString>("case_");
    QTest::newRow("file written to after its copy") << "grows";
    QTest::newRow("file written to between two destinations") << "between";
    QTest::newRow("file created after the folder was listed") << "added";
    QTest::newRow("file replaced after its copy") << "replaced";
}

void TestCopyJob::moveDeletesOnlyWhatWasCopied()
{
    QFETCH(QString, case_);
    TestDir dir;
    const QString tree = dir.folder(QStringLiteral("t"));
    const QString log = dir.file(QStringLiteral("t/log.txt"), "one");
    dir.file(QStringLiteral("t/sub/other.txt"), "other");
    const QString d1 = dir.folder(QStringLiteral("d1"));
    const QString d2 = dir.folder(QStringLiteral("d2"));
    Run r({tree}, {d1, d2}, 1, true);
    const int when = case_ == QLatin1String("grows") || case_ == QLatin1String("replaced") ? 4 : 1;
    bool done = false;
    r.host.onYield = [&] {
        if (r.host.steps != when || done)
            return;
        done = true;
        if (case_ == QLatin1String("grows") || case_ == QLatin1String("between")) {
            QFile f(log);
            QVERIFY(f.open(QIODevice::Append));
            f.write(" two");
        } else if (case_ == QLatin1String("added")) {
            dir.file(QStringLiteral("t/new.txt"), "new");
        } else {
            QFile::remove(log);
            dir.file(QStringLiteral("t/log.txt"), "one");
        }
    };
    r.run();
    QCOMPARE(r.result.IsNoCopyed, QList<bool>{false});
    const MovePassResult pass = r.deleteMoved();
    QVERIFY(pass.refusalText.isEmpty());
    QCOMPARE(pass.kept, QList<bool>{true});
    // What was copied as it is now is gone; everything else is still there.
    QVERIFY(!QFile::exists(dir(QStringLiteral("t/sub/other.txt"))));
    QVERIFY(!QFileInfo::exists(dir(QStringLiteral("t/sub"))));
    if (case_ == QLatin1String("added")) {
        QCOMPARE(contentOf(dir(QStringLiteral("t/new.txt"))), QByteArray("new"));
        QVERIFY(!QFile::exists(log));
    } else {
        QVERIFY(QFile::exists(log));
    }
}

// Deleting one name of a file changes its status time; its other name is
// still the file that was copied.
void TestCopyJob::hardLinkedFilesAreMoved()
{
    TestDir dir;
    const QString first = dir.file(QStringLiteral("t/first"), "shared");
#ifdef Q_OS_WIN
    QVERIFY(::CreateHardLinkW(
        reinterpret_cast<const wchar_t *>(dir(QStringLiteral("t/second")).utf16()),
        reinterpret_cast<const wchar_t *>(first.utf16()), nullptr));
#else
    QCOMPARE(::link(QFile::encodeName(first).constData(),
                    QFile::encodeName(dir(QStringLiteral("t/second"))).constData()),
             0);
#endif
    const QString dst = dir.folder(QStringLiteral("dst"));
    Run r({dir(QStringLiteral("t"))}, {dst}, 1, true);
    r.run();
    const MovePassResult pass = r.deleteMoved();
    QCOMPARE(pass.kept, QList<bool>{false});
    QVERIFY(!QFileInfo::exists(dir(QStringLiteral("t"))));
    QCOMPARE(contentOf(dst + QStringLiteral("/t/second")), QByteArray("shared"));
}

// Names that are not UTF-8 are copied byte for byte; a sparse file stays
// sparse; a FIFO is made anew, never opened.
void TestCopyJob::treeAsTheFileSystemHoldsIt()
{
#ifdef Q_OS_WIN
    QSKIP(FANFILE_NEEDS_POSIX_FILES);
#else
    TestDir dir;
    const QByteArray root = QFile::encodeName(dir.folder(QStringLiteral("t")));
    QCOMPARE(::mkdir(QByteArray(root + "/caf\xe9").constData(), 0755), 0);
    const int fd = ::open(QByteArray(root + "/caf\xe9/r\xe9sum\xe9.txt").constData(),
                          O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, "latin-1", 7), ssize_t(7));
    ::close(fd);
    const qint64 sparseSize = 64 * 1024 * 1024;
    const QString sparse = dir.sparseFile(QStringLiteral("t/sparse.img"), sparseSize);
    {
        QFile f(sparse);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(sparseSize / 2);
        f.write("middle");
    }
    QCOMPARE(::mkfifo(QByteArray(root + "/pipe").constData(), 0640), 0);
    const QString dst = dir.folder(QStringLiteral("dst"));

    Run r({dir(QStringLiteral("t"))}, {dst}, 0);
    r.run();
    QCOMPARE(r.result.IsNoCopyed, QList<bool>{false});
    QVERIFY(r.host.messages.isEmpty());
    const QByteArray copy = QFile::encodeName(dst) + "/t";
    QCOMPARE(rawNames(copy), (QList<QByteArray>{"caf\xe9", "pipe", "sparse.img"}));
    QCOMPARE(rawNames(QByteArray(copy + "/caf\xe9")), QList<QByteArray>{"r\xe9sum\xe9.txt"});
    char text[16] = {};
    const int copiedFd =
        ::open(QByteArray(copy + "/caf\xe9/r\xe9sum\xe9.txt").constData(), O_RDONLY);
    QVERIFY(copiedFd >= 0);
    QCOMPARE(::read(copiedFd, text, sizeof text), ssize_t(7));
    ::close(copiedFd);
    QCOMPARE(QByteArray(text), QByteArray("latin-1"));
    struct stat st;
    QCOMPARE(::stat(QByteArray(copy + "/sparse.img").constData(), &st), 0);
    QCOMPARE(qint64(st.st_size), sparseSize);
    QVERIFY2(qint64(st.st_blocks) * 512 < 1024 * 1024, "the copy is not sparse");
    QFile copied(QFile::decodeName(QByteArray(copy + "/sparse.img")));
    QVERIFY(copied.open(QIODevice::ReadOnly));
    copied.seek(sparseSize / 2);
    QCOMPARE(copied.read(6), QByteArray("middle"));
    QCOMPARE(::lstat(QByteArray(copy + "/pipe").constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
    QCOMPARE(int(st.st_mode & 0777), 0640);
    // Names QTemporaryDir can remove.
    for (const QByteArray &folder : {root, copy}) {
        ::rename(QByteArray(folder + "/caf\xe9/r\xe9sum\xe9.txt").constData(),
                 QByteArray(folder + "/caf\xe9/x").constData());
        ::rename(QByteArray(folder + "/caf\xe9").constData(),
                 QByteArray(folder + "/x").constData());
    }
#endif
}

// A new folder is open to its owner alone until its content is in; then it
// takes the source's bits, less group and other write under the creation mask.
void TestCopyJob::newFoldersStayPrivateUntilDone()
{
#ifdef Q_OS_WIN
    QSKIP(FANFILE_NEEDS_MODES);
#else
    TestDir dir;
    dir.file(QStringLiteral("t/private/a.txt"), "a");
    dir.file(QStringLiteral("t/shared/b.txt"), "b");
    ::chmod(QFile::encodeName(dir(QStringLiteral("t/private"))).constData(), 0700);
    ::chmod(QFile::encodeName(dir(QStringLiteral("t/shared"))).constData(), 0777);
    const QString dst = dir.folder(QStringLiteral("dst"));
    Run r({dir(QStringLiteral("t"))}, {dst}, 1);
    QList<int> modesDuringCopy;
    r.host.onBytes = [&](qint64, qint64) {
        const QString inHand = r.host.files.last() == QLatin1String("a.txt")
                                   ? QStringLiteral("/t/private")
                                   : QStringLiteral("/t/shared");
        for (const QString &folder : {QStringLiteral("/t"), inHand})
            modesDuringCopy << int(modeOf(dst + folder) & 0777);
    };
    const mode_t mask = ::umask(022);
    ::umask(mask);
    r.run();
    QVERIFY(!modesDuringCopy.isEmpty());
    for (int m : modesDuringCopy)
        QCOMPARE(m, 0700);
    QCOMPARE(int(modeOf(dst + QStringLiteral("/t/private")) & 0777), 0700);
    QCOMPARE(int(modeOf(dst + QStringLiteral("/t/shared")) & 0777), int(0777 & ~(mask & 022)));
#endif
}

void TestCopyJob::noNamedPartialFile_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("ask") << 0;
    QTest::newRow("overwrite") << 1;
    QTest::newRow("numbered") << 2;
}

// While a file's data is copied its copy has no name in the destination,
// whatever the mode: a crash meanwhile leaves nothing behind.
void TestCopyJob::noNamedPartialFile()
{
    QFETCH(int, mode);
    TestDir dir;
    const QString source = dir.file(QStringLiteral("src/大きい.bin"), QByteArray(20 << 20, 'd'));
    const QString dst = dir.folder(QStringLiteral("dst"));
    Run r({source}, {dst}, mode);
    QStringList during;
    r.host.onBytes = [&](qint64 total, qint64 done) {
        if (done > 0 && done < total && during.isEmpty())
            during = QDir(dst).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                         QDir::NoDotAndDotDot);
        if (done > 0 && done < total)
            during.append(QStringLiteral("<seen>"));
    };
    r.run();
    QVERIFY(!during.isEmpty());
#ifdef Q_OS_WIN
    // Windows has no file without a name: the data goes into a hidden
    // temporary file, and the target's name appears only when it is whole.
    QVERIFY2(!during.contains(str("大きい.bin")), qPrintable(during.join(u'|')));
#else
    QCOMPARE(during.first(), QStringLiteral("<seen>"));
#endif
    QCOMPARE(QDir(dst).entryList(QDir::Files | QDir::Hidden), strings({"大きい.bin"}));
}

void TestCopyJob::failingDestinationToldOnce_data()
{
    QTest::addColumn<QString>("case_");
    QTest::newRow("destination gone during the run") << "gone";
    QTest::newRow("destination refuses this user") << "refused";
}

// A destination that fails as a whole is tried no more: one message names
// it, the reason and how many files it did not get; the rows are marked,
// and the other destination gets everything.
void TestCopyJob::failingDestinationToldOnce()
{
    QFETCH(QString, case_);
#ifdef Q_OS_WIN
    if (case_ == QLatin1String("refused"))
        QSKIP(FANFILE_NEEDS_POSIX_USERS);
#endif
    if (case_ == QLatin1String("refused") && permissionsIgnored())
        QSKIP("root writes into every folder");
    TestDir dir;
    // More files than the run has in flight at once, so that some are
    // still to be written when the destination goes.
    const int treeFiles = 300;
    for (int i = 0; i < treeFiles; ++i)
        dir.file(QStringLiteral("src/t/%1.txt").arg(i), "x");
    const QString single = dir.file(QStringLiteral("src/one.txt"), "1");
    const QString first = dir.folder(QStringLiteral("first"));
    const QString second = dir.folder(QStringLiteral("second"));
    Run r({dir(QStringLiteral("src/t")), single}, {first, second}, 1, true);
    int copiedBefore = 0;
    [[maybe_unused]] bool removed = false;
    [[maybe_unused]] bool tried = false;
    if (case_ == QLatin1String("gone")) {
        copiedBefore = 3;
        r.host.onYield = [&] {
            // Files written meanwhile may keep one try from removing it;
            // on Windows, which removes no folder the copy holds open, one
            // try is made.
            if (r.host.steps >= copiedBefore && !removed && !tried && QFileInfo::exists(first)) {
                removed = QDir(first).removeRecursively();
#ifdef Q_OS_WIN
                tried = true;
#endif
            }
        };
    } else {
#ifndef Q_OS_WIN
        ::chmod(QFile::encodeName(first).constData(), 0555);
#endif
    }
    r.run();
#ifdef Q_OS_WIN
    if (case_ == QLatin1String("gone") && !removed)
        QSKIP("Windows deletes no folder the copy holds open");
#endif
    // The reason is the system's word for the failure that showed it: which
    // call failed first in a folder that is gone is the system's affair.
    QCOMPARE(r.host.messages.size(), 1);
    const QString reason = r.host.messages[0].section(u'\n', 1, 1);
#ifndef Q_OS_WIN
    if (case_ == QLatin1String("refused"))
        QCOMPARE(reason, platform::systemErrorText(EACCES));
#endif
    // The files written into the first before it went: a move's check
    // found them gone with it, so they count as not proven.
    if (copiedBefore > 0) {
        const auto lost = std::count_if(
            r.result.notDone.cbegin(), r.result.notDone.cend(), [](const RunItem &item) {
                return item.kind == RunItem::Kind::NotChecked && item.destination == 0;
            });
        copiedBefore = int(r.result.filesDone + lost) - (treeFiles + 1);
    }
    QCOMPARE(r.host.messages, QStringList{CopyTexts::destinationStopped(
                                  first, reason, treeFiles + 1 - copiedBefore)});
    QCOMPARE(r.result.IsNoCopyed, (QList<bool>{true, true}));
    QCOMPARE(r.host.steps, 2 * (treeFiles + 1));
    QCOMPARE(QDir(second + QStringLiteral("/t")).entryList(QDir::Files).size(), treeFiles);
    QVERIFY(QFileInfo::exists(second + QStringLiteral("/one.txt")));
    QVERIFY(r.deleteMoved().refusalText.isEmpty());
    QVERIFY(QFileInfo::exists(single));
#ifndef Q_OS_WIN
    ::chmod(QFile::encodeName(first).constData(), 0755);
#endif
}

void TestCopyJob::engineRules_data()
{
    // A named fixture; the expectations use "%1" for the test's folder.
    QTest::addColumn<QString>("case_");
    QTest::addColumn<QStringList>("rows");         // relative to the folder
    QTest::addColumn<QStringList>("destinations"); // relative to the folder
    QTest::addColumn<QStringList>("trees");        // "destination: entry", every destination
    QTest::addColumn<QList<bool>>("noCopyed");
    QTest::addColumn<int>("files"); // countRunFiles, the bar's maximum
    QTest::addColumn<int>("steps"); // files attempted
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("empty folders only")
        << "empty" << strings({"e"}) << strings({"dst"})
        << strings({"dst: e/", "dst: e/a/", "dst: e/a/b/", "dst: e/c/"}) << QList<bool>{false} << 0
        << 0 << QStringList();
    // The pair of a source and its own folder (or itself) is refused and
    // makes no step; the other destination gets its copy.
    QTest::newRow("same folder, file")
        << "sameFile" << strings({"A/x.txt"}) << strings({"A", "other"})
        << strings({"A: x.txt = x", "other: x.txt = x"}) << QList<bool>{true} << 2 << 1
        << QStringList{CopyTexts::sameFolder(str("%1/A/x.txt"))};
    QTest::newRow("same folder, folder")
        << "sameFolder" << strings({"A"}) << strings({"A", "other"})
        << strings({"A: in.txt = in", "other: A/", "other: A/in.txt = in"}) << QList<bool>{true}
        << 2 << 1 << QStringList{CopyTexts::sameFolder(str("%1/A"))};
    // A destination inside a folder source is refused with a message
    // naming both.
    QTest::newRow("destination inside the source")
        << "inside" << strings({"s"}) << strings({"s/sub", "other"})
        << strings({"s/sub: y.txt = y", "other: s/", "other: s/sub/", "other: s/sub/y.txt = y",
                    "other: s/x.txt = x"})
        << QList<bool>{true} << 4 << 2
        << QStringList{CopyTexts::destinationInsideSource(str("%1/s"), str("%1/s/sub"))};
    // Links inside a tree are copied as links, so a loop ends; a registered
    // source that is a link is followed.
    QTest::newRow("links inside a tree")
        << "links" << strings({"t", "link.txt"}) << strings({"dst"})
        << strings({"dst: link.txt = f", "dst: t/", "dst: t/dangling -> %1/dst/t/nowhere",
                    "dst: t/f.txt = f", "dst: t/loop -> %1/dst", "dst: t/same -> %1/dst/t/f.txt",
                    "dst: t/sub/", "dst: t/sub/up -> %1/dst"})
        << QList<bool>{false, false} << 6 << 6 << QStringList();
    // A source deleted after the count is skipped silently and counts as
    // copied.
    QTest::newRow("source gone after the count")
        << "gone" << strings({"src/a", "src/b"}) << strings({"dst"}) << strings({"dst: a = a"})
        << QList<bool>{false, false} << 2 << 1 << QStringList();
    // A folder row ending with separators is the folder of its last name.
    const QStringList sub =
        strings({"dst: sub/", "dst: sub/a.txt = a", "dst: sub/deep/", "dst: sub/deep/b.txt = b"});
    QTest::newRow("folder row ending with a separator")
        << "trailing" << strings({"S/sub/"}) << strings({"dst"}) << sub << QList<bool>{false} << 2
        << 2 << QStringList();
    QTest::newRow("folder row ending with two separators")
        << "trailing" << strings({"S/sub//"}) << strings({"dst"}) << sub << QList<bool>{false} << 2
        << 2 << QStringList();
    QTest::newRow("folder row ending with a separator, into its own folder")
        << "trailing" << strings({"S/sub/"}) << strings({"S", "dst"})
        << strings({"S: other.txt = o", "S: sub/", "S: sub/a.txt = a", "S: sub/deep/",
                    "S: sub/deep/b.txt = b"}) +
               sub
        << QList<bool>{true} << 4 << 2 << QStringList{CopyTexts::sameFolder(str("%1/S/sub/"))};
    // The root has no name to copy it under: refused, never counted (that
    // would walk the whole disk), and the run goes on.
    QTest::newRow("root folder") << "trailing" << strings({"<root>", "S/other.txt"})
                                 << strings({"dst"}) << strings({"dst: other.txt = o"})
                                 << QList<bool>{true, false} << 1 << 1
                                 << QStringList{CopyTexts::rootWithoutName(QDir::rootPath())};
}

// The engine's rules for whole runs, without windows: what lands where,
// which rows count as not copied, the steps of the bar and the messages.
void TestCopyJob::engineRules()
{
    QFETCH(QString, case_);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, destinations);
    QFETCH(QStringList, trees);
    QFETCH(QList<bool>, noCopyed);
    QFETCH(int, files);
    QFETCH(int, steps);
    QFETCH(QStringList, messages);
#ifdef Q_OS_WIN
    if (case_ == QLatin1String("links"))
        QSKIP(FANFILE_NEEDS_SYMLINKS);
#endif
    TestDir dir;
    if (case_ == QLatin1String("empty")) {
        dir.folder(QStringLiteral("e/a/b"));
        dir.folder(QStringLiteral("e/c"));
    } else if (case_ == QLatin1String("sameFile")) {
        dir.file(QStringLiteral("A/x.txt"), "x");
    } else if (case_ == QLatin1String("sameFolder")) {
        dir.file(QStringLiteral("A/in.txt"), "in");
    } else if (case_ == QLatin1String("inside")) {
        dir.file(QStringLiteral("s/x.txt"), "x");
        dir.file(QStringLiteral("s/sub/y.txt"), "y");
    } else if (case_ == QLatin1String("links")) {
        dir.file(QStringLiteral("t/f.txt"), "f");
        dir.symlink(QStringLiteral("t/loop"), QStringLiteral(".."));
        dir.symlink(QStringLiteral("t/sub/up"), QStringLiteral("../.."));
        dir.symlink(QStringLiteral("t/same"), QStringLiteral("f.txt"));
        dir.symlink(QStringLiteral("t/dangling"), QStringLiteral("nowhere"));
        dir.symlink(QStringLiteral("link.txt"), dir(QStringLiteral("t/f.txt")));
    } else if (case_ == QLatin1String("gone")) {
        dir.file(QStringLiteral("src/a"), "a");
        dir.file(QStringLiteral("src/b"), "b");
    } else if (case_ == QLatin1String("trailing")) {
        dir.file(QStringLiteral("S/sub/a.txt"), "a");
        dir.file(QStringLiteral("S/sub/deep/b.txt"), "b");
        dir.file(QStringLiteral("S/other.txt"), "o");
    }
    for (const QString &destination : std::as_const(destinations))
        dir.folder(destination);
    QStringList rowPaths, destinationPaths;
    for (const QString &row : std::as_const(rows))
        rowPaths.append(row == QLatin1String("<root>") ? rootFolder() : dir(row));
    for (const QString &destination : std::as_const(destinations))
        destinationPaths.append(dir(destination));

    Run r(rowPaths, destinationPaths, 1);
    QCOMPARE(countRunFiles(r.plan), qint64(files));
    if (case_ == QLatin1String("gone"))
        r.host.onYield = [&] { QFile::remove(dir(QStringLiteral("src/b"))); };
    r.run();

    QStringList actual;
    for (qsizetype j = 0; j < destinations.size(); ++j) {
        for (const QString &entry : treeOf(destinationPaths[j]))
            actual.append(destinations[j] + QStringLiteral(": ") + entry);
    }
    QStringList expected;
    for (const QString &entry : std::as_const(trees))
        expected.append(QString(entry).replace(QStringLiteral("%1"), dir.path()));
    for (QString &message : messages)
        message = QDir::toNativeSeparators(message.replace(QStringLiteral("%1"), dir.path()));
    QCOMPARE(actual, expected);
    QCOMPARE(r.result.IsNoCopyed, noCopyed);
    QCOMPARE(r.host.steps, steps);
    QCOMPARE(r.host.messages, messages);
}

// A tree arrives complete one level below the destination: hidden files,
// names without an extension, Japanese names, empty folders; new folders
// take the source's permission bits, and a target folder that is there is
// merged with and keeps its own.
void TestCopyJob::treeOneLevelDeeper()
{
    TestDir dir;
    for (const char *file :
         {"tree/a.txt", "tree/.hidden", "tree/noext", "tree/sub1/b.txt", "tree/sub1/sub2/c.txt",
          "tree/.隠し/d.txt", "tree/日本語/ファイル.txt", "tree/ro/e.txt"})
        dir.file(str(file), QByteArray(file).mid(5));
    dir.folder(QStringLiteral("tree/sub1/empty"));
    dir.folder(QStringLiteral("tree/empty2/empty3"));
#ifndef Q_OS_WIN
    ::chmod(QFile::encodeName(dir(QStringLiteral("tree/ro"))).constData(), 0555);
    ::chmod(QFile::encodeName(dir(QStringLiteral("tree/sub1"))).constData(), 0750);
#endif
    dir.file(QStringLiteral("dst/tree/only-in-target.txt"), "mine");
    dir.file(QStringLiteral("dst/tree/a.txt"), "old");
#ifndef Q_OS_WIN
    ::chmod(QFile::encodeName(dir(QStringLiteral("dst/tree"))).constData(), 0700);
#endif

    Run r({dir(QStringLiteral("tree"))}, {dir(QStringLiteral("dst"))}, 1);
    QCOMPARE(countRunFiles(r.plan), 8);
    r.run();

    QStringList expected = treeOf(dir(QStringLiteral("tree")));
    expected.append(QStringLiteral("only-in-target.txt = mine"));
    expected.sort();
    QCOMPARE(treeOf(dir(QStringLiteral("dst/tree"))), expected);
    QCOMPARE(r.host.steps, 8);
    QVERIFY(r.host.messages.isEmpty());
    QCOMPARE(r.result.IsNoCopyed, QList<bool>{false});
#ifndef Q_OS_WIN // the folder attributes: tst_winplatform
    QCOMPARE(modeOf(dir(QStringLiteral("dst/tree/ro"))) & 0777, mode_t(0555));
    QCOMPARE(modeOf(dir(QStringLiteral("dst/tree/sub1"))) & 0777, mode_t(0750));
    QCOMPARE(modeOf(dir(QStringLiteral("dst/tree"))) & 0777, mode_t(0700));
    for (const char *folder : {"tree/ro", "dst/tree/ro"})
        ::chmod(QFile::encodeName(dir(str(folder))).constData(), 0755);
#endif
}

void TestCopyJob::refusedFolderFailsOnlyItsTree_data()
{
    QTest::addColumn<QString>("refused"); // the target folder that refuses, below the destination
    QTest::addColumn<int>("mode");        // its permission bits
    QTest::addColumn<bool>("fileInIt");   // a file goes directly into it, else only a folder
    QTest::addColumn<int>("notCopied");
    QTest::newRow("read-only subfolder") << "t/ro" << 0555 << true << 2;
    QTest::newRow("read-only subfolder, a folder to make in it") << "t/ro" << 0555 << false << 1;
    QTest::newRow("subfolder closed to this user") << "t/ro" << 0 << true << 2;
    QTest::newRow("the tree's own folder read-only") << "t" << 0555 << true << 4;
}

// A folder of a tree that refuses this user fails its own tree, told once
// by its path; the rest of the destination is copied, the other destination
// gets everything, and a move keeps the row.
void TestCopyJob::refusedFolderFailsOnlyItsTree()
{
#ifdef Q_OS_WIN
    QSKIP(FANFILE_NEEDS_POSIX_USERS);
#else
    QFETCH(QString, refused);
    QFETCH(int, mode);
    QFETCH(bool, fileInIt);
    QFETCH(int, notCopied);
    if (permissionsIgnored())
        QSKIP("root writes into every folder");
    TestDir dir;
    dir.file(QStringLiteral("t/a.txt"), "a");
    if (fileInIt)
        dir.file(QStringLiteral("t/ro/x.txt"), "x");
    dir.file(QStringLiteral("t/ro/deeper/y.txt"), "y");
    dir.file(QStringLiteral("t/ok/z.txt"), "z");
    const QString single = dir.file(QStringLiteral("one.txt"), "1");
    const QString dst = dir.folder(QStringLiteral("dst"));
    const QString other = dir.folder(QStringLiteral("other"));
    const QString locked = dir.folder(QStringLiteral("dst/") + refused);
    chmodPath(locked, mode_t(mode));
    Run r({dir(QStringLiteral("t")), single}, {dst, other}, 1, true);
    r.run();
    chmodPath(locked, 0755);

    QCOMPARE(r.host.messages, QStringList{CopyTexts::folderRefused(
                                  locked, platform::systemErrorText(EACCES), notCopied)});
    QCOMPARE(r.result.IsNoCopyed, (QList<bool>{true, false}));
    const QStringList source = treeOf(dir(QStringLiteral("t")));
    QCOMPARE(r.host.steps, 2 * (1 + source.filter(QStringLiteral(" = ")).size()));
    QStringList whole{QStringLiteral("one.txt = 1"), QStringLiteral("t/")};
    for (const QString &entry : source)
        whole.append(QStringLiteral("t/") + entry);
    QCOMPARE(treeOf(other), whole);
    QStringList rest;
    for (const QString &entry : std::as_const(whole)) {
        if (!entry.startsWith(refused + u'/') || entry == refused + u'/')
            rest.append(entry);
    }
    QCOMPARE(treeOf(dst), rest);
    QVERIFY(r.deleteMoved().refusalText.isEmpty());
    QCOMPARE(treeOf(dir(QStringLiteral("t"))), source);
    QVERIFY(!QFileInfo::exists(single));
#endif
}

// A move of a folder row ending with a separator deletes exactly what it
// copied, from the folder of that name; a root row is refused and kept.
void TestCopyJob::moveOfAFolderRowEndingWithASeparator()
{
    TestDir dir;
    dir.file(QStringLiteral("S/sub/a.txt"), "a");
    dir.file(QStringLiteral("S/sub/deep/b.txt"), "b");
    dir.file(QStringLiteral("S/keep.txt"), "k");
    const QString dst = dir.folder(QStringLiteral("dst"));
    Run r({dir(QStringLiteral("S/sub")) + QDir::separator(), rootFolder()}, {dst}, 1, true);
    r.run();
    QCOMPARE(r.result.IsNoCopyed, (QList<bool>{false, true}));
    QCOMPARE(r.host.messages, QStringList{CopyTexts::rootWithoutName(rootFolder())});
    const MovePassResult pass = r.deleteMoved();
    QVERIFY(pass.refusalText.isEmpty());
    QCOMPARE(pass.kept, (QList<bool>{false, false}));
    QCOMPARE(treeOf(dir(QStringLiteral("S"))), strings({"keep.txt = k"}));
    QCOMPARE(treeOf(dst), strings({"sub/", "sub/a.txt = a", "sub/deep/", "sub/deep/b.txt = b"}));
}

// A folder whose listing fails for another reason than a refusal is told
// with the system's reason, and a move keeps its row.
void TestCopyJob::failedListingIsTold()
{
#ifdef Q_OS_WIN
    QSKIP("the descriptor limit is POSIX");
#else
    TestDir dir;
    dir.file(QStringLiteral("t/a.txt"), "a");
    dir.file(QStringLiteral("t/sub/b.txt"), "b");
    const QString dst = dir.folder(QStringLiteral("dst"));
    Run r({dir(QStringLiteral("t"))}, {dst}, 1, true);
    // After the first file, every descriptor but two is taken: the
    // subfolder and its copy open, its listing finds none left.
    Descriptors descriptors;
    r.host.onYield = [&] {
        if (r.host.steps == 1)
            descriptors.leave(2);
    };
    r.host.onMessage = [&](const QString &) { descriptors.release(); };
    r.run();
    descriptors.release();
    QCOMPARE(r.host.messages, QStringList{CopyTexts::failure(dir(QStringLiteral("t/sub")),
                                                             dst + QStringLiteral("/t"),
                                                             platform::systemErrorText(EMFILE))});
    QCOMPARE(r.result.IsNoCopyed, QList<bool>{true});
    QVERIFY(r.deleteMoved().refusalText.isEmpty());
    QCOMPARE(treeOf(dir(QStringLiteral("t"))), strings({"a.txt = a", "sub/", "sub/b.txt = b"}));
#endif
}

// A folder made in a source folder while its files are copied is copied
// too, beyond the count made before the run.
void TestCopyJob::folderMadeDuringTheCopy()
{
    TestDir dir;
    dir.file(QStringLiteral("t/a.txt"), "a");
    dir.file(QStringLiteral("t/old/o.txt"), "o");
    const QString d1 = dir.folder(QStringLiteral("d1"));
    const QString d2 = dir.folder(QStringLiteral("d2"));
    Run r({dir(QStringLiteral("t"))}, {d1, d2}, 1, true);
    QCOMPARE(countRunFiles(r.plan), qint64(4));
    bool made = false;
    r.host.onYield = [&] {
        if (r.host.steps == 1 && !made) {
            made = true;
            dir.file(QStringLiteral("t/new/n.txt"), "n");
        }
    };
    r.run();
    const QStringList whole =
        strings({"a.txt = a", "new/", "new/n.txt = n", "old/", "old/o.txt = o"});
    QCOMPARE(treeOf(d1 + QStringLiteral("/t")), whole);
    QCOMPARE(treeOf(d2 + QStringLiteral("/t")), whole);
    QCOMPARE(r.host.steps, 6);
    QCOMPARE(r.result.IsNoCopyed, QList<bool>{false});
    QCOMPARE(r.deleteMoved().kept, QList<bool>{false});
    QVERIFY(!QFileInfo::exists(dir(QStringLiteral("t"))));
}

void TestCopyJob::cancelLeavesWholeCopiesOnly_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("kib");
    // Large files are read on the job's thread and written by one thread
    // per destination; small ones by the pool, many in flight.
    QTest::newRow("large files") << 3 << 24 * 1024;
    QTest::newRow("many small files") << 600 << 4;
}

// Cancel in a run into three destinations: whatever is there under a
// final name is a whole copy, nothing of the run is left under another
// name, and a move keeps every source.
void TestCopyJob::cancelLeavesWholeCopiesOnly()
{
    QFETCH(int, files);
    QFETCH(int, kib);
    TestDir dir;
    QHash<QString, QByteArray> data;
    for (int i = 0; i < files; ++i) {
        QByteArray bytes(kib * 1024, char('a' + i % 26));
        bytes.prepend(QByteArray::number(i));
        const QString name = QStringLiteral("%1.bin").arg(i);
        dir.file(QStringLiteral("t/") + name, bytes);
        data.insert(name, bytes);
    }
    const QStringList destinations = {dir.folder(QStringLiteral("d1")),
                                      dir.folder(QStringLiteral("d2")),
                                      dir.folder(QStringLiteral("d3"))};
    Run r({dir(QStringLiteral("t"))}, destinations, 1, true);
    // Some way into the run: after the first bytes of a large file, after
    // a tenth of the small ones.
    r.host.onBytes = [&](qint64 total, qint64 done) {
        if (files < 10 && done > 0 && done < total)
            r.host.cancel = true;
    };
    r.host.onYield = [&] {
        if (files >= 10 && r.host.steps >= files * 3 / 10)
            r.host.cancel = true;
    };
    r.run();
    QVERIFY(r.result.cancelled);
    QCOMPARE(r.result.IsNoCopyed, QList<bool>{true});
    int whole = 0;
    for (const QString &destination : destinations) {
        const QString folder = destination + QStringLiteral("/t");
        for (const QString &name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                          QDir::System | QDir::NoDotAndDotDot)) {
            QVERIFY2(data.contains(name), qPrintable(name));
            QCOMPARE(contentOf(folder + u'/' + name), data.value(name));
            ++whole;
        }
    }
    QVERIFY(whole < files * 3);
    QVERIFY(r.deleteMoved().refusalText.isEmpty());
    QCOMPARE(QDir(dir(QStringLiteral("t"))).entryList(QDir::Files).size(), files);
}

void TestCopyJob::questionsInTheOrderOfOneDestinationAfterAnother_data()
{
    QTest::addColumn<QList<int>>("answers");
    const auto yes = int(Answer::Yes), no = int(Answer::No), noToAll = int(Answer::NoToAll),
               cancel = int(Answer::Cancel);
    QTest::newRow("yes to every one") << QList<int>{yes, yes, yes, yes, yes, yes};
    QTest::newRow("no and yes in turn") << QList<int>{no, yes, no, yes, no, yes};
    QTest::newRow("no to all at the second") << QList<int>{yes, noToAll};
    QTest::newRow("cancel at the first") << QList<int>{cancel};
    QTest::newRow("cancel in the second destination") << QList<int>{no, yes, cancel};
    QTest::newRow("no to all in the last destination") << QList<int>{yes, no, yes, no, noToAll};
}

// In the ask mode the questions of a tree going into three destinations
// at once come one at a time in the order, and with the effect, that a run
// into one destination after another gives: destination by destination,
// each in the order of the walk (a folder's files, then its subfolders).
// The reference is that run's rules applied to the fixture.
void TestCopyJob::questionsInTheOrderOfOneDestinationAfterAnother()
{
    QFETCH(QList<int>, answers);
    TestDir dir;
    for (const char *name : {"t/a.txt", "t/b.txt", "t/sub/c.txt", "t/sub/d.txt", "t/e.txt"})
        dir.file(QLatin1String(name), "new");
    const QStringList destinations = {dir.folder(QStringLiteral("d1")),
                                      dir.folder(QStringLiteral("d2")),
                                      dir.folder(QStringLiteral("d3"))};
    // The old targets: two in each destination.
    const QList<QStringList> old = {strings({"a.txt", "sub/c.txt"}), strings({"b.txt", "e.txt"}),
                                    strings({"a.txt", "sub/d.txt"})};
    for (int d = 0; d < 3; ++d) {
        for (const QString &name : old[d])
            dir.file(QStringLiteral("d%1/t/").arg(d + 1) + name, "old");
    }
    // The walk's order: the files of a folder as it lists them, then its
    // subfolders.
    QStringList walk;
    const auto filesOf = [](const QString &folder, const QString &prefix) {
        QStringList names;
        for (const platform::FolderEntry &entry : platform::Folder::open(folder).list()) {
            if (entry.kind != platform::EntryKind::Folder)
                names << prefix + entry.name.text();
        }
        return names;
    };
    walk << filesOf(dir(QStringLiteral("t")), QString())
         << filesOf(dir(QStringLiteral("t/sub")), QStringLiteral("sub/"));

    // One destination after another.
    QStringList questions;
    QList<QStringList> expected(3);
    bool keepAll = false, overwrite = false;
    qsizetype next = 0;
    for (int d = 0; d < 3; ++d) {
        for (const QString &name : std::as_const(walk)) {
            const bool there = old[d].contains(name);
            bool replaced = !there;
            if (there && !keepAll && !overwrite) {
                const QString folder =
                    QFileInfo(destinations[d] + QStringLiteral("/t/") + name).absolutePath();
                questions << CopyTexts::overwriteQuestion(QDir::toNativeSeparators(folder),
                                                          QFileInfo(name).fileName());
                const int answer = next < answers.size() ? answers[next] : int(Answer::Yes);
                ++next;
                replaced = answer == int(Answer::Yes) || answer == int(Answer::Cancel);
                keepAll = answer == int(Answer::NoToAll);
                overwrite = answer == int(Answer::Cancel);
            } else if (there) {
                replaced = overwrite;
            }
            expected[d] << name + (replaced ? QStringLiteral(" = new") : QStringLiteral(" = old"));
        }
        expected[d].sort();
    }

    Run r({dir(QStringLiteral("t"))}, destinations, 0);
    for (const int answer : std::as_const(answers))
        r.host.answers.enqueue(Answer(answer));
    r.run();
    QCOMPARE(r.host.questions, questions);
    for (int d = 0; d < 3; ++d) {
        QStringList tree = treeOf(destinations[d] + QStringLiteral("/t"));
        tree.removeAll(QStringLiteral("sub/"));
        QCOMPARE(tree, expected[d]);
    }
    QCOMPARE(r.result.mode, overwrite ? OverwriteMode::Overwrite : OverwriteMode::Ask);
}

// A move into three destinations where one copy of one file fails: the
// failure is told once, the other copies are all made, and the row, not
// copied completely, is kept whole.
void TestCopyJob::moveKeepsASourceOneOfWhoseCopiesFailed()
{
    TestDir dir;
    for (const char *name : {"t/a.txt", "t/b.txt", "t/sub/c.txt"})
        dir.file(QLatin1String(name), "data");
    const QStringList destinations = {dir.folder(QStringLiteral("d1")),
                                      dir.folder(QStringLiteral("d2")),
                                      dir.folder(QStringLiteral("d3"))};
    // A folder where the second destination's copy of b.txt would go.
    dir.file(QStringLiteral("d2/t/b.txt/inside"), "x");
    Run r({dir(QStringLiteral("t"))}, destinations, 1, true);
    r.run();
    QCOMPARE(r.host.messages,
             QStringList{CopyTexts::failure(
                 dir(QStringLiteral("t/b.txt")),
                 QDir::toNativeSeparators(destinations[1] + QStringLiteral("/t")))});
    QCOMPARE(r.result.IsNoCopyed, QList<bool>{true});
    QCOMPARE(r.result.filesDone, qint64(8));
    QCOMPARE(r.result.filesNotDone, qint64(1));
    QVERIFY(r.deleteMoved().refusalText.isEmpty());
    QCOMPARE(treeOf(dir(QStringLiteral("t"))),
             strings({"a.txt = data", "b.txt = data", "sub/", "sub/c.txt = data"}));
    for (const QString &destination : destinations)
        QCOMPARE(contentOf(destination + QStringLiteral("/t/sub/c.txt")), QByteArray("data"));
}

// Each source is read once, whatever the number of destinations: the bytes
// the run reads are the sources' size once (one destination alone may let
// the kernel copy, reading nothing through the program).
void TestCopyJob::eachSourceReadOnce()
{
#ifdef Q_OS_LINUX
    TestDir dir;
    qint64 size = 0;
    for (int i = 0; i < 40; ++i) {
        const QByteArray bytes(i < 2 ? 9 << 20 : (i + 1) * 1000, 'z');
        dir.file(QStringLiteral("t/%1.bin").arg(i), bytes);
        size += bytes.size();
    }
    const QStringList destinations = {dir.folder(QStringLiteral("d1")),
                                      dir.folder(QStringLiteral("d2")),
                                      dir.folder(QStringLiteral("d3"))};
    const auto readBytes = [] {
        QFile io(QStringLiteral("/proc/self/io"));
        if (!io.open(QIODevice::ReadOnly))
            return qint64(-1);
        for (const QByteArray &line : io.readAll().split('\n')) {
            if (line.startsWith("rchar: "))
                return line.mid(7).toLongLong();
        }
        return qint64(-1);
    };
    Run r({dir(QStringLiteral("t"))}, destinations, 1);
    const qint64 before = readBytes();
    if (before < 0)
        QSKIP("no /proc/self/io here");
    r.run();
    const qint64 read = readBytes() - before;
    QCOMPARE(r.result.filesDone, qint64(120));
    // The listings and the run's other reads are small beside the data.
    QVERIFY2(read >= size && read < size + size / 20,
             qPrintable(QStringLiteral("%1 read for %2").arg(read).arg(size)));
#else
    QSKIP("the bytes a process reads are told by Linux");
#endif
}

void TestCopyJob::refusedAttributesToldOncePerDestination_data()
{
    QTest::addColumn<bool>("move");
    QTest::newRow("copy") << false;
    QTest::newRow("move") << true;
}

// A destination that refuses to set attributes (a FAT drive under Wine)
// gets the files without them and one message with the system's reason at
// the end; the other destination gets them whole. A move keeps the sources
// whose attributes were lost and moves the rest, a folder with nothing to
// lose included.
void TestCopyJob::refusedAttributesToldOncePerDestination()
{
#ifndef Q_OS_WIN
    QSKIP("the attributes a target refuses are Windows's (read-only, hidden, system)");
#else
    QFETCH(bool, move);
    const FatFolder onFat("FANFILE_FAT");
    if (!onFat.valid())
        QSKIP("no FAT drive (scripts/test-windows.sh mounts one)");
    const QString fatDestination = onFat.path();
    TestDir dir;
    // fusefat takes ASCII names only.
    const QStringList names = strings({"readonly.txt", "hidden.txt", "plain.txt"});
    const DWORD attributes[] = {FILE_ATTRIBUTE_READONLY, FILE_ATTRIBUTE_HIDDEN,
                                FILE_ATTRIBUTE_NORMAL};
    QStringList rows;
    for (int i = 0; i < 3; ++i) {
        rows << dir.file(QStringLiteral("src/") + names[i], names[i].toUtf8());
        QVERIFY(::SetFileAttributesW(reinterpret_cast<const wchar_t *>(rows.last().utf16()),
                                     attributes[i]));
    }
    rows << QFileInfo(dir.file(QStringLiteral("src/folder/inner.txt"), "inner")).path();
    const QString other = dir.folder(QStringLiteral("d2"));
    Run r(rows, {fatDestination, other}, 1, move);
    r.run();
    QCOMPARE(r.result.IsNoCopyed, QList<bool>(4, false));
    QCOMPARE(r.host.messages.size(), 1);
    const QString reason = r.host.messages.first().section(QLatin1Char('\n'), 1, 1);
    QVERIFY(!reason.isEmpty());
    QCOMPARE(r.host.messages,
             QStringList{CopyTexts::attributesNotSet(fatDestination, reason, 2, move)});
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(contentOf(fatDestination + QLatin1Char('\\') + names[i]), names[i].toUtf8());
        const QString copy = other + QLatin1Char('\\') + names[i];
        QCOMPARE(contentOf(copy), names[i].toUtf8());
        QCOMPARE(::GetFileAttributesW(reinterpret_cast<const wchar_t *>(copy.utf16())) &
                     (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN),
                 attributes[i] & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
        ::SetFileAttributesW(reinterpret_cast<const wchar_t *>(copy.utf16()),
                             FILE_ATTRIBUTE_NORMAL);
    }
    for (const QString &destination : {fatDestination, other})
        QCOMPARE(contentOf(destination + QStringLiteral("\\folder\\inner.txt")),
                 QByteArray("inner"));
    if (move) {
        const MovePassResult pass = r.deleteMoved();
        QCOMPARE(pass.kept, (QList<bool>{true, true, false, false}));
        QVERIFY(QFile::exists(rows[0]) && QFile::exists(rows[1]));
        QVERIFY(!QFile::exists(rows[2]));
        QVERIFY(!QFileInfo::exists(rows[3]));
    }
    for (const QString &row : std::as_const(rows))
        ::SetFileAttributesW(reinterpret_cast<const wchar_t *>(row.utf16()), FILE_ATTRIBUTE_NORMAL);
#endif
}

QTEST_GUILESS_MAIN(TestCopyJob)
#include "tst_copyjob.moc"
