// The command line: saved operations run without any window and without a
// display (the program itself, as cron starts it), their exit statuses,
// unattended ask mode, a move, help and version; and how the arguments of
// a start with paths become sources.
#include "app/CommandLine.h"
#include "copy/RunReportText.h"
#include "copy/VerifyPass.h"
#include "support/Strings.h"
#include "support/TestDir.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#ifndef Q_OS_WIN
#include <csignal>
#endif

namespace {

// What one start of the program left behind. The status stays -1 when the program did not end by
// itself in time, a value none of the tests expects.
struct Run {
    int status = -1;
    QString out, err;
};

QString program()
{
#ifdef Q_OS_WIN
    // Beside the tests, with the libraries it needs.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/fanfile.exe");
#else
    // The path of the built program, compiled in through the macro.
    return QStringLiteral(FANFILE_PROGRAM);
#endif
}

// As a timer starts the program: no display, no platform chosen, a fresh
// HOME (for the log of runs).
QProcessEnvironment timerEnvironment(const QString &home)
{
    // Begins with the test's own environment, so that everything not named below, such as PATH,
    // stays as it is.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without XDG_STATE_HOME the log of runs goes below the fresh HOME, where move() looks for it.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_STATE_HOME"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home);
    return env;
}

// Runs the program to its end with nobody at a terminal: both output streams are pipes, read as
// UTF-8 once it has finished.
Run fanfile(const QStringList &arguments, const QString &home)
{
    QProcess process;
    process.setProcessEnvironment(timerEnvironment(home));
    process.start(program(), arguments);
    Run run;
    // A program that did not start, crashed or is still going after 60 seconds gives the untouched
    // Run; one still going is killed when `process` is destroyed.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// An operation file with the keys the save writes, in UTF-16 with its
// mark, which every system reads the same.
QString operationFile(TestDir &dir, const QStringList &sources, const QStringList &destinations,
                      int mode, bool selectedOnly = false)
{
    // Two sources give Count=2 and then the keys 0 and 1; the destinations follow the same
    // pattern. The path is filled in last, so a % in it is not taken for a place marker.
    QString text = str("[CopyFiles]\r\nCount=%1\r\n").arg(sources.size());
    for (qsizetype i = 0; i < sources.size(); ++i)
        text += str("%1=%2\r\n").arg(i).arg(sources.at(i));
    text += str("[PasteFoldas]\r\nCount=%1\r\n").arg(destinations.size());
    for (qsizetype i = 0; i < destinations.size(); ++i)
        text += str("%1=%2\r\n").arg(i).arg(destinations.at(i));
    // With the value 1 the command line refuses the file, as the "selected rows only" row of
    // exitStatus expects.
    text += str("[CopySelectedFiles]\r\nValue=%1\r\n").arg(selectedOnly ? 1 : 0);
    // Mode 0 is the ask mode, which unattendedAsk() and moveKeepsWhatWasNotCopied() depend on.
    text += str("[OverWrite]\r\nMode=%1\r\n").arg(mode);
    text += str("[PasteSelectedFoldas]\r\nValue=0\r\n[ShowExplorer]\r\nValue=1\r\n");
    // The byte order mark of little-endian UTF-16; each unit below therefore goes low byte first,
    // "[" as 5B 00.
    QByteArray bytes("\xff\xfe");
    for (const QChar c : std::as_const(text)) {
        bytes += char(c.unicode() & 0xff);
        bytes += char(c.unicode() >> 8);
    }
    return dir.file(str("操作.ini"), bytes);
}

} // namespace

// The startPaths and consoleOrWindow tests call the argument functions in this process. The others
// start the program itself and judge it by its exit status, its output and the files it leaves.
class TestCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exitStatus_data();
    void exitStatus();
    void wrongArguments_data();
    void wrongArguments();
    void unattendedAsk();
    void move();
    void moveKeepsWhatWasNotCopied();
    void progressOnATerminal();
    void interrupted();
    void verifyAndTheOptions();
    void helpAndVersion();
    void startPaths_data();
    void startPaths();
    void consoleOrWindow_data();
    void consoleOrWindow();
};

// `kind` chooses the operation file that exitStatus() builds, and `told` is a piece of the message
// expected; empty means that standard error must stay empty. Status 1 is a run that left something
// undone, 2 a start that was refused before any copying.
void TestCommandLine::exitStatus_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("told");
    QTest::newRow("everything done") << str("done") << 0 << QString();
    QTest::newRow("a destination gone")
        << str("gone") << 1 << str("というフォルダは存在しません。");
    QTest::newRow("a source gone") << str("source gone") << 1 << str("は存在しません。");
    QTest::newRow("same folder") << str("same") << 1
                                 << str("を同じフォルダにコピーすることはできません。");
    QTest::newRow("no operation file") << str("missing") << 2 << str("が見つかりません。");
    QTest::newRow("not an operation file")
        << str("not ini") << 2 << str("はFanfileの設定ファイルではありません。");
    QTest::newRow("selected rows only") << str("selected") << 2 << str("ウィンドウから実行");
}

void TestCommandLine::exitStatus()
{
    QFETCH(QString, kind);
    QFETCH(int, status);
    QFETCH(QString, told);
    TestHome home;
    TestDir dir;
    const QString source = dir.file(str("元/メモ.txt"), "memo");
    const QString to = dir.folder(str("先"));
    // The kinds with status 1 pair one thing that fails with one that works, such as a missing
    // folder beside `to`, so that the rest of the run can be checked too.
    QString file;
    if (kind == str("done"))
        file = operationFile(dir, {source}, {to}, 0);
    else if (kind == str("gone"))
        file = operationFile(dir, {source}, {to, dir(str("ない"))}, 0);
    else if (kind == str("source gone"))
        file = operationFile(dir, {source, dir(str("元/ない.txt"))}, {to}, 0);
    else if (kind == str("same"))
        file = operationFile(dir, {source}, {dir(str("元")), to}, 0);
    else if (kind == str("missing"))
        file = dir(str("ない.ini"));
    else if (kind == str("not ini"))
        file = dir.file(str("メモ.ini"), "[Other]\nKey=1\n");
    else if (kind == str("selected"))
        file = operationFile(dir, {source}, {to}, 0, true);

    const Run run = fanfile({str("--copy"), file}, home.path());
    QCOMPARE(run.status, status);
    if (told.isEmpty())
        QCOMPARE(run.err, QString());
    else
        QVERIFY2(run.err.contains(told), qPrintable(run.err));
    // The report on standard output: its header, then what was not done.
    const QStringList report = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A refused start has no run to report on.
    if (status == 2) {
        QCOMPARE(run.out, QString());
    } else {
        // value(0) gives an empty string when there was no output, so the comparison fails instead
        // of reading past the end.
        QCOMPARE(report.value(0), runReportHeader().join(QLatin1Char('\t')));
        // Each kind with status 1 has exactly one thing undone, hence three lines; a complete run
        // has just the header and the total.
        QCOMPARE(report.size(), status == 0 ? 2 : 3); // header, (item,) total
        if (status == 1)
            QVERIFY2(report.at(1).contains(told), qPrintable(run.out));
    }
    // What could be copied was, whatever else was not.
    if (status != 2)
        QCOMPARE(contentOf(to + str("/メモ.txt")), QByteArray("memo"));
    else
        QVERIFY(!QFile::exists(to + str("/メモ.txt")));
}

// None of these paths is created by the test: the arguments themselves must be refused.
void TestCommandLine::wrongArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("unknown option") << strings({"--bogus"});
    QTest::newRow("no file") << strings({"--copy"});
    QTest::newRow("copy and move") << strings({"--copy", "a.ini", "--move", "b.ini"});
    QTest::newRow("two files") << strings({"--copy", "a.ini", "--copy", "b.ini"});
    QTest::newRow("paths beside a run") << strings({"--copy", "a.ini", "/tmp"});
    QTest::newRow("verify alone") << strings({"--verify"});
}

void TestCommandLine::wrongArguments()
{
    QFETCH(QStringList, arguments);
    TestHome home;
    const Run run = fanfile(arguments, home.path());
    QCOMPARE(run.status, 2);
    // A missing operation file also ends with 2, so the pointer to the help is looked for as well.
    QVERIFY2(run.err.contains(str("fanfile --help")), qPrintable(run.err));
    QCOMPARE(run.out, QString());
}

void TestCommandLine::unattendedAsk()
{
    // Ask mode with nobody there: nothing is overwritten, every question
    // is told with its answer, and the run says it did not do everything.
    TestHome home;
    TestDir dir;
    const QString a = dir.file(str("元/a.txt"), "new a");
    const QString b = dir.file(str("元/b.txt"), "new b");
    const QString folder = dir.folder(str("元/束"));
    dir.file(str("元/束/c.txt"), "new c");
    const QString one = dir.folder(str("先1")), two = dir.folder(str("先2"));
    dir.file(str("先1/a.txt"), "old a");
    dir.file(str("先2/束/c.txt"), "old c");
    // Six files are to be written, three into each destination. Two are there already, a.txt in
    // the first and 束/c.txt in the second, so two questions arise and the other four copies go
    // through.
    const Run run =
        fanfile({str("--copy"), operationFile(dir, {a, b, folder}, {one, two}, 0)}, home.path());

    QCOMPARE(run.status, 1);
    QCOMPARE(contentOf(one + str("/a.txt")), QByteArray("old a"));
    QCOMPARE(contentOf(two + str("/束/c.txt")), QByteArray("old c"));
    QCOMPARE(contentOf(two + str("/a.txt")), QByteArray("new a"));
    QCOMPARE(contentOf(one + str("/b.txt")), QByteArray("new b"));
    QCOMPARE(contentOf(one + str("/束/c.txt")), QByteArray("new c"));
    const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The report lists both, as answered No.
    const QString no = runItemKindText(RunItem::Kind::AnsweredNo);
    // The tabs on both sides make the count one of whole report columns, not of the word inside a
    // message.
    QCOMPARE(run.out.count(QLatin1Char('\t') + no + QLatin1Char('\t')), 2);
    const QString answered = str("がありますが、上書きしますか? → いいえ");
    // The whole list is compared, so the order of the questions counts and any further line on
    // standard error fails the test. The second folder is converted because its last part was
    // joined with "/".
    QCOMPARE(lines, QStringList({QLatin1Char('"') + one + str("\"にはすでに\"a.txt\"") + answered,
                                 QLatin1Char('"') + QDir::toNativeSeparators(two + str("/束")) +
                                     str("\"にはすでに\"c.txt\"") + answered}));
}

void TestCommandLine::move()
{
    // The same rules as the window's move: the sources go once every copy
    // is complete; the destination's own files stay.
    TestHome home;
    TestDir dir;
    const QString file = dir.file(str("元/メモ.txt"), "memo");
    const QString folder = dir.folder(str("元/束"));
    dir.file(str("元/束/下/c.txt"), "c");
    const QString one = dir.folder(str("先1")), two = dir.folder(str("先2"));
    dir.file(str("先2/前から.txt"), "kept");
    // The destinations hold nothing of the same name, so no question can come up and the status
    // must be 0.
    const QString operation = operationFile(dir, {file, folder}, {one, two}, 1);
    const Run run = fanfile({str("--move"), operation}, home.path());

    QCOMPARE(run.status, 0);
#ifndef Q_OS_WIN
    // The run's record in the log of runs, with the operation it ran.
    const QString log =
        QString::fromUtf8(contentOf(home.path() + str("/.local/state/fanfile/runs.log")));
    // The fields are parted by tabs; the record starts with the kind of run.
    QVERIFY2(log.startsWith(str("run\tmove\t")), qPrintable(log));
    QVERIFY(log.contains(str("\noperation\t") + QFileInfo(operation).absoluteFilePath() +
                         QLatin1Char('\n')));
#endif
    // Standard error is a pipe here, so not even a progress line may appear.
    QCOMPARE(run.err, QString());
    QVERIFY(!QFile::exists(file));
    QVERIFY(!QFile::exists(folder));
    // Whole trees are compared, folders with a trailing slash and files with their content, so a
    // leftover partial file would show as well.
    QCOMPARE(treeOf(one), strings({"メモ.txt = memo", "束/", "束/下/", "束/下/c.txt = c"}));
    QCOMPARE(treeOf(two),
             strings({"メモ.txt = memo", "前から.txt = kept", "束/", "束/下/", "束/下/c.txt = c"}));
}

void TestCommandLine::moveKeepsWhatWasNotCopied()
{
    // A question answered No keeps that source where it was; the others go.
    TestHome home;
    TestDir dir;
    const QString a = dir.file(str("元/a.txt"), "new a");
    const QString b = dir.file(str("元/b.txt"), "new b");
    const QString to = dir.folder(str("先"));
    dir.file(str("先/a.txt"), "old a");
    // Mode 0 asks about a.txt, which the destination has already; with nobody there the answer is
    // No.
    const Run run = fanfile({str("--move"), operationFile(dir, {a, b}, {to}, 0)}, home.path());

    QCOMPARE(run.status, 1);
    // The source is checked by its content, not just for being there: the destination's old text
    // must not have got into it.
    QCOMPARE(contentOf(a), QByteArray("new a"));
    QVERIFY(!QFile::exists(b));
    QCOMPARE(treeOf(to), strings({"a.txt = old a", "b.txt = new b"}));
}

void TestCommandLine::progressOnATerminal()
{
#ifdef Q_OS_WIN
    QSKIP("The progress line needs a terminal, which the test cannot give there");
#else
    // On a terminal a progress line is kept up to date in place (here while
    // the move waits for its copies to reach the disk) and erased at the
    // end; elsewhere there is none (the other tests read standard error
    // whole).
    const QString script = QStandardPaths::findExecutable(str("script"));
    if (script.isEmpty())
        QSKIP("script(1), which gives the program a terminal, is not installed");
    TestHome home;
    TestDir dir;
    const QString file = dir.file(str("元/メモ.txt"), "memo");
    const QString to = dir.folder(str("先"));
    const QString operation = operationFile(dir, {file}, {to}, 0);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    process.setProcessEnvironment(env);
    // script runs the command on a pseudo-terminal: -q drops its own messages, -e passes on the
    // command's exit status, -c gives the command, and /dev/null takes the recording. The command
    // goes through a shell, hence the quotes around the operation file.
    process.start(script,
                  {str("-qec"),
                   QStringLiteral(FANFILE_PROGRAM) + str(" --move '") + operation + str("'"),
                   str("/dev/null")});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    // Both streams of the program go to the terminal, and script hands them on together as its
    // standard output.
    const QString terminal = QString::fromUtf8(process.readAllStandardOutput());
    // Back to the start of the line, then clear to its end: this is how the progress line is
    // replaced.
    QVERIFY2(terminal.contains(str("\r\x1b[K")), qPrintable(terminal));
    QVERIFY(terminal.contains(str("ディスクへの書き込みを待っています...")));
    // Nothing may follow the last clearing, or a piece of progress would be left on the screen.
    QVERIFY(terminal.endsWith(str("\r\x1b[K")));
    QCOMPARE(contentOf(to + str("/メモ.txt")), QByteArray("memo"));
#endif
}

void TestCommandLine::interrupted()
{
#ifdef Q_OS_WIN
    QSKIP("Ctrl+C reaches a console program only; the test starts it without a console");
#else
    // Ctrl+C (or a stop from the timer) cancels the run as the progress
    // window's Cancel does: no partial target stays, the run says so.
    TestHome home;
    TestDir dir;
    // Blocks of 1 MiB, 32 to a file, and eight files make 256 MiB for each of the three
    // destinations, 768 MiB in all, so that the copying lasts long enough to be interrupted.
    QByteArray block(1 << 20, 'x');
    QStringList sources;
    for (int i = 0; i < 8; ++i) {
        QFile file(dir(str("元/大%1.bin").arg(i)));
        QDir().mkpath(dir(str("元")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (int k = 0; k < 32; ++k)
            file.write(block);
        sources.append(file.fileName());
    }
    const QStringList targets = {dir.folder(str("先1")), dir.folder(str("先2")),
                                 dir.folder(str("先3"))};
    QProcess process;
    process.setProcessEnvironment(timerEnvironment(home.path()));
    process.start(program(), {str("--copy"), operationFile(dir, sources, targets, 1)});
    QVERIFY(process.waitForStarted());
    // Once the copying has begun (something is in a destination), the run
    // is under way and hears interrupts.
    const auto begun = [&] {
        for (const QString &target : targets) {
            // Hidden entries count too, whatever name a copy bears while it is being written.
            if (!QDir(target).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot))
                return true;
        }
        return false;
    };
    // Also stops waiting when the program has ended, rather than sitting out the 30 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(begun() || process.state() != QProcess::Running, 30000);
    // On a fast machine the run may be over already; that says nothing about interrupts, so the
    // test is skipped, not failed.
    if (process.state() != QProcess::Running)
        QSKIP("The run ended before it could be interrupted");
    ::kill(pid_t(process.processId()), SIGINT);
    QVERIFY(process.waitForFinished(60000));
    // A program killed by the signal would count as crashed; a normal exit shows that it handled
    // the interrupt and ended by itself.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 1);
    QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(str("中断しました。")));
    qsizetype copies = 0;
    for (const QString &target : targets) {
        const QStringList names = QDir(target).entryList(QDir::Files | QDir::Hidden);
        // Every file found must have its full 32 MiB (33554432 bytes); a shorter one would be a
        // partial copy left behind.
        for (const QString &name : names)
            QCOMPARE(QFileInfo(target + QLatin1Char('/') + name).size(), qint64(32) << 20);
        copies += names.size();
    }
    // Fewer than all 8 x 3 = 24 copies, or the interrupt would have stopped nothing.
    QVERIFY(copies < sources.size() * targets.size());
#endif
}

void TestCommandLine::verifyAndTheOptions()
{
    // --verify reads the copies back; the Options menu's choices, kept in
    // the operation list's file, hold for runs from the command line too.
    TestHome home;
    QDir().mkpath(home.dataFolder());
    QFile config(home.dataFolder() + str("/Config.ini"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // Verify is off here, so the request to read back comes from the argument alone. Checksums is
    // on and can be seen from outside by the list it leaves beside the copies.
    config.write("[Options]\r\nVerify=0\r\nChecksums=1\r\n");
    // Closed before the program starts, so that the text has left the buffer and can be read.
    config.close();
    TestDir dir;
    const QString file = dir.file(str("元/メモ.txt"), "memo");
    const QString to = dir.folder(str("先"));
    const Run run =
        fanfile({str("--copy"), operationFile(dir, {file}, {to}, 0), str("--verify")}, home.path());
    QCOMPARE(run.status, 0);
    QCOMPARE(run.err, QString());
    QCOMPARE(contentOf(to + str("/メモ.txt")), QByteArray("memo"));
    QVERIFY(QFile::exists(to + QLatin1Char('/') + checksumListName()));
}

void TestCommandLine::helpAndVersion()
{
    TestHome home;
    // Both spellings must give the same help with status 0.
    for (const char *option : {"--help", "-h"}) {
        const Run help = fanfile({str(option)}, home.path());
        QCOMPARE(help.status, 0);
        QVERIFY2(help.out.contains(str("--copy <FILE>")), qPrintable(help.out));
        QVERIFY(help.out.contains(str("--move <FILE>")));
        QVERIFY(help.out.contains(str("--verify")));
        QVERIFY(help.out.contains(str("終了コード")));
    }
    const Run version = fanfile({str("--version")}, home.path());
    QCOMPARE(version.status, 0);
    // Compared whole, so this text has to change together with the program's version.
    QCOMPARE(version.out, str("Fanfile 1.15\n"));
}

void TestCommandLine::startPaths_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("path"); // relative to the current folder
    QTest::newRow("relative") << str("メモ.txt") << str("メモ.txt");
    QTest::newRow("dot segments") << str("./束/../メモ.txt") << str("メモ.txt");
    QTest::newRow("folder with separator") << str("束/") << str("束");
    // The URL depends on the test folder, which does not exist yet; the empty argument tells
    // startPaths() to build it.
    QTest::newRow("file URL") << QString() << str("束");
}

// Relative paths, dot segments, a trailing separator and a file URL must all come out as the plain
// absolute path.
void TestCommandLine::startPaths()
{
    QFETCH(QString, argument);
    QFETCH(QString, path);
    TestDir dir;
    dir.file(str("メモ.txt"));
    dir.folder(str("束"));
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    // QFETCH made a copy, so the argument can be filled in here.
    if (argument.isEmpty())
        argument = QUrl::fromLocalFile(dir(str("束"))).toString();
    const CommandLine line = readCommandLine({str("fanfile"), argument});
    // The current folder belongs to the whole process. It is put back before the comparisons,
    // since a failing one leaves the function at once.
    QDir::setCurrent(previous);
    QCOMPARE(int(line.action), int(CommandLine::Action::Window));
    QCOMPARE(line.paths, QStringList{dir(path)});
}

// `console` says whether the start is answered in the console; otherwise a window opens.
void TestCommandLine::consoleOrWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("console");
    QTest::newRow("nothing") << QStringList{} << false;
    QTest::newRow("paths") << strings({"/tmp/a", "b"}) << false;
    // Options of the toolkit with their values must not pass for unknown ones, which would need
    // the console.
    QTest::newRow("toolkit options")
        << strings({"-platform", "offscreen", "-style=fusion", "/a"}) << false;
    // Everything after "--" is a path, even one that looks like an option.
    QTest::newRow("paths after --") << strings({"--", "--copy"}) << false;
    QTest::newRow("copy") << strings({"--copy", "a.ini"}) << true;
    QTest::newRow("copy with =") << strings({"--move=a.ini"}) << true;
    QTest::newRow("help") << strings({"-h"}) << true;
    // One unknown option is enough, even beside a path, because the complaint about it goes to
    // standard error.
    QTest::newRow("unknown") << strings({"/a", "--bogus"}) << true;
}

void TestCommandLine::consoleOrWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, console);
    // The program's name comes first, as in the arguments main() gets.
    arguments.prepend(str("fanfile"));
    // Owns the characters that `argv` points into, so it has to live until the call is over.
    QList<QByteArray> bytes;
    for (const QString &argument : arguments)
        bytes.append(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &argument : bytes)
        argv.push_back(argument.data());
    QCOMPARE(wantsConsole(int(argv.size()), argv.data()), console);
}

// Sets up a QCoreApplication only, so the tests need no display either; program() relies on it for
// the folder of the test on Windows.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
