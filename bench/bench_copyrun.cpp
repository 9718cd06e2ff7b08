// Copy runs driven through the window, offscreen, as a user starts them:
// sources and destinations registered, "確認せずに上書きする" chosen, Copy
// clicked; against cp -r, cp -r --preserve=mode,timestamps (the same
// attributes the program keeps) and rsync -a on the same data in the same run.
//   (a) 5,000 files of 1 to 64 KiB in a nested tree into 3 destinations;
//       targets: at most 1.0 x cp -r and 0.85 x cp -r --preserve=mode,timestamps.
//   (b) two files of 256 MiB into 3 destinations; target: at most 1.0 x cp -r.
//   (c) the tree of (a) moved onto another file system, until its data is on
//       the disk and the sources are gone; against cp -a, sync and rm -r,
//       which is what mv across file systems does plus the sync. The other
//       file system is an ext4 image on a loop device (as root), else /dev/shm.
// Usage: bench_copyrun [ROUNDS] [a|b|c] (default 3 rounds, the median counts;
// every case).
// The data lies under /var/tmp and is removed afterwards.
#include "ui/AppStyle.h"
#include "app/TFanfileMainForm.h"
#include "app/Windows.h"
#include "forms/TFanfileMainFormControls.h"
#include "support/ScriptedMessages.h"
#include "support/TestHome.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

QString BenchRoot;

int run(const QString &program, const QStringList &args)
{
    return QProcess::execute(program, args);
}

void writeRandom(const QString &path, qint64 size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    while (size > 0) {
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(block.data()),
                                              block.size() / 4);
        const qint64 n = qMin<qint64>(size, block.size());
        f.write(block.constData(), n);
        size -= n;
    }
}

// Empty destination folders, the old copies written out first so that one
// tool's write-back does not slow the next.
QStringList freshDestinations(const QString &name)
{
    QStringList foldas;
    for (int j = 1; j <= 3; ++j) {
        const QString folda = BenchRoot + QStringLiteral("/%1-dst%2").arg(name).arg(j);
        run(QStringLiteral("rm"), {QStringLiteral("-rf"), folda});
        QDir().mkpath(folda);
        foldas << folda;
    }
    ::sync();
    return foldas;
}

qint64 filesBelow(const QString &folder)
{
    qint64 n = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.at(v.size() / 2);
}

// The program's windows as a user has them before a run: shown, with
// "確認せずに上書きする" chosen.
struct Program {
    ScriptedMessages messages;
    FanfileWindows windows = createWindows(messages);

    Program()
    {
        windows.mainForm->show();
        QApplication::processEvents();
        TFanfileMainFormControls(windows.mainForm.get()).RadioGroupOverWrite_1->setChecked(true);
    }
};

struct Result {
    double program, cp, cpPreserve, rsync;
};

// Times the three ways of copying `sources` into three fresh destinations.
Result measure(const QString &name, const QStringList &sources, qint64 expectedFiles, int rounds,
               bool haveRsync)
{
    Program program;
    ScriptedMessages &messages = program.messages;
    TFanfileMainForm &form = *program.windows.mainForm;
    TFanfileMainFormControls controls(&form);
    TFanfileMainFormControls *ui = &controls;
    form.AddCopyFiles(sources);
    const QStringList foldas = freshDestinations(name);
    form.AddPasteFoldas(foldas);

    QList<double> programTimes, cp, cpPreserve, rsync;
    // One peer tool copying the sources into fresh destinations, timed.
    const auto timePeer = [&](const QString &tool, const QStringList &options,
                              QList<double> &times) {
        const QStringList d = freshDestinations(name);
        QElapsedTimer t;
        t.start();
        for (const QString &folda : d)
            run(tool, options + sources + QStringList{folda});
        times << t.nsecsElapsed() / 1e9;
    };
    for (int round = 0; round < rounds; ++round) {
        const std::function<void()> ways[] = {
            [&] {
                const QStringList d = freshDestinations(name);
                QElapsedTimer t;
                t.start();
                ui->BtnCopy->click();
                programTimes << t.nsecsElapsed() / 1e9;
                for (const QString &folda : d) {
                    if (filesBelow(folda) != expectedFiles)
                        qFatal("the program's copy in %s is incomplete", qPrintable(folda));
                }
                if (!messages.entries.isEmpty())
                    qFatal("the program reported: %s",
                           qPrintable(messages.texts().join(QLatin1Char('\n'))));
            },
            [&] { timePeer(QStringLiteral("cp"), {QStringLiteral("-r")}, cp); },
            [&] {
                timePeer(QStringLiteral("cp"),
                         {QStringLiteral("-r"), QStringLiteral("--preserve=mode,timestamps")},
                         cpPreserve);
            },
            [&] {
                if (haveRsync)
                    timePeer(QStringLiteral("rsync"), {QStringLiteral("-a")}, rsync);
            },
        };
        // A different order each round, so that no tool always goes first.
        for (int k = 0; k < 4; ++k)
            ways[(k + round) % 4]();
    }
    freshDestinations(name);
    return {median(programTimes), median(cp), median(cpPreserve), haveRsync ? median(rsync) : 0.0};
}

void report(const char *title, const Result &r, double target, double preserveTarget)
{
    std::printf("%s\n", title);
    std::printf("  program %.3f s, cp -r %.3f s, cp -r --preserve=mode,timestamps %.3f s, "
                "rsync -a %.3f s\n",
                r.program, r.cp, r.cpPreserve, r.rsync);
    std::printf("  program / cp -r = %.2f (target <= %.2f: %s)\n", r.program / r.cp, target,
                r.program / r.cp <= target ? "met" : "MISSED");
    const double preserved = r.program / r.cpPreserve;
    std::printf("  program / cp -r --preserve=mode,timestamps = %.2f", preserved);
    if (preserveTarget > 0)
        std::printf(" (target <= %.2f: %s)", preserveTarget,
                    preserved <= preserveTarget ? "met" : "MISSED");
    if (r.rsync > 0)
        std::printf("\n  program / rsync -a = %.2f", r.program / r.rsync);
    std::printf("\n");
}

// A folder on another file system than BenchRoot; empty when there is none.
QString otherFileSystem()
{
    const QString at = BenchRoot + QStringLiteral("/other");
    QDir().mkpath(at);
    if (::geteuid() == 0) {
        const QString image = BenchRoot + QStringLiteral("/other.img");
        QFile file(image);
        if (file.open(QIODevice::WriteOnly) && file.resize(qint64(1) << 30)) {
            file.close();
            if (run(QStringLiteral("mkfs.ext4"),
                    {QStringLiteral("-q"), QStringLiteral("-F"), image}) == 0 &&
                run(QStringLiteral("mount"),
                    {QStringLiteral("-o"), QStringLiteral("loop"), image, at}) == 0)
                return at;
        }
    }
    const QString shm = QStringLiteral("/dev/shm/fanfile-bench-%1").arg(::getpid());
    return QDir().mkpath(shm) ? shm : QString();
}

// (c): moves of `tree` onto `other`, the program's through its Move button.
void measureMove(const QString &tree, const QString &other, int rounds)
{
    Program program;
    ScriptedMessages &messages = program.messages;
    TFanfileMainForm &form = *program.windows.mainForm;
    TFanfileMainFormControls controls(&form);
    TFanfileMainFormControls *ui = &controls;
    const QString source = BenchRoot + QStringLiteral("/move-src");
    const QString target = other + QStringLiteral("/move-src");
    // A fresh source beside the tree and nothing at the target, all on the disk.
    const auto prepare = [&] {
        run(QStringLiteral("rm"), {QStringLiteral("-rf"), source, target});
        run(QStringLiteral("cp"), {QStringLiteral("-a"), tree, source});
        ::sync();
    };
    form.AddPasteFoldas({other});
    QList<double> programTimes, peer;
    for (int round = 0; round < rounds; ++round) {
        const std::function<void()> ways[] = {
            [&] {
                prepare();
                form.AddCopyFiles({source});
                QElapsedTimer t;
                t.start();
                ui->BtnMove->click();
                programTimes << t.nsecsElapsed() / 1e9;
                if (filesBelow(target) != 5000 || QFileInfo::exists(source))
                    qFatal("the program's move is incomplete");
                if (!messages.entries.isEmpty())
                    qFatal("the program reported: %s",
                           qPrintable(messages.texts().join(QLatin1Char('\n'))));
            },
            [&] {
                prepare();
                QElapsedTimer t;
                t.start();
                run(QStringLiteral("cp"), {QStringLiteral("-a"), source, other});
                ::sync();
                run(QStringLiteral("rm"), {QStringLiteral("-r"), source});
                peer << t.nsecsElapsed() / 1e9;
            },
        };
        for (int k = 0; k < 2; ++k)
            ways[(k + round) % 2]();
    }
    run(QStringLiteral("rm"), {QStringLiteral("-rf"), source, target});
    std::printf("(c) 5,000 files of 1-64 KiB moved onto another file system (%s)\n",
                qPrintable(other));
    std::printf("  program %.3f s, cp -a + sync + rm -r %.3f s\n", median(programTimes),
                median(peer));
    std::printf("  program / (cp -a + sync + rm -r) = %.2f (target <= 1.00: %s)\n",
                median(programTimes) / median(peer),
                median(programTimes) <= median(peer) ? "met" : "MISSED");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TestHome home;
    QApplication app(argc, argv);
    applyGraphiteStyle(app);
    const int rounds = argc > 1 ? qMax(1, std::atoi(argv[1])) : 3;
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    const bool haveRsync = !QStandardPaths::findExecutable(QStringLiteral("rsync")).isEmpty();
    if (!haveRsync)
        std::printf("rsync not found: apt-get install -y rsync\n");

    BenchRoot = QStringLiteral("/var/tmp/fanfile-bench-%1").arg(::getpid());
    QDir().mkpath(BenchRoot);

    // (a) 5 x 10 folders of 100 files each, 1 to 64 KiB.
    const QString tree = BenchRoot + QStringLiteral("/tree");
    for (int i = 0; i < 5000 && only != "b"; ++i) {
        const QString folder = tree + QStringLiteral("/d%1/e%2").arg(i / 1000).arg(i / 100 % 10);
        if (i % 100 == 0)
            QDir().mkpath(folder);
        writeRandom(folder + QStringLiteral("/f%1.dat").arg(i),
                    1024 * (1 + QRandomGenerator::global()->bounded(64)));
    }
    // (b)
    const QStringList large = {BenchRoot + QStringLiteral("/large1.bin"),
                               BenchRoot + QStringLiteral("/large2.bin")};
    for (const QString &path : large)
        if (only.isEmpty() || only == "b")
            writeRandom(path, 256 * 1024 * 1024);
    ::sync();

    std::printf("rounds: %d (median)\n", rounds);
    if (only.isEmpty() || only == "a") {
        const Result a = measure(QStringLiteral("a"), {tree}, 5000, rounds, haveRsync);
        report("(a) 5,000 files of 1-64 KiB in a nested tree into 3 destinations", a, 1.0, 0.85);
    }
    if (only != "a" && only != "c") {
        const Result b = measure(QStringLiteral("b"), large, 2, rounds, haveRsync);
        report("(b) two files of 256 MiB into 3 destinations", b, 1.0, 0);
    }
    if (only.isEmpty() || only == "c") {
        const QString other = otherFileSystem();
        if (other.isEmpty())
            std::printf("(c) skipped: no other file system\n");
        else
            measureMove(tree, other, rounds);
        if (other.startsWith(BenchRoot))
            run(QStringLiteral("umount"), {other});
        else if (!other.isEmpty())
            run(QStringLiteral("rm"), {QStringLiteral("-rf"), other});
    }

    run(QStringLiteral("rm"), {QStringLiteral("-rf"), BenchRoot});
    return 0;
}
