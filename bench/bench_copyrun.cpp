// Copy runs driven through the window, offscreen, as a user starts them:
// sources and destinations registered, "確認せずに上書きする" chosen, Copy
// clicked, timed until the window is back; against peers on the same data in
// the same run, each into fresh destinations, in a different order each round:
//   cp -r x3 one after another: one cp -r per destination, each after the last;
//   three cp -r at once: one cp -r per destination, all started together;
//   (a and b) cp -r --preserve=mode,timestamps (the attributes the program
//   keeps) and rsync -a, each x3 one after another.
//   (a) 5,000 files of 1 to 64 KiB in a nested tree into 3 destinations on
//       one disk; targets: at most 1.0 x cp -r x3 one after another, 0.85 x
//       cp -r --preserve=mode,timestamps x3 and 1.0 x three cp -r at once.
//   (b) two files of 256 MiB into 3 destinations on one disk; targets: at
//       most 1.0 x cp -r x3 one after another and 1.0 x three cp -r at once.
//   (c) the tree of (a) moved onto another file system, until its data is on
//       the disk and the sources are gone; against cp -a, sync and rm -r,
//       which is what mv across file systems does plus the sync. The other
//       file system is an ext4 image on a loop device (as root), else /dev/shm.
//   (d) two files of 64 MiB, and 500 files of 256 KiB, into 3 destinations on
//       three separate devices that write 50 MiB/s each (ratefs mounts, as
//       root; skipped otherwise); the reference is the program's run into one
//       of them; target: at most 1.2 x that. ratefs writes synchronously
//       (direct_io): when the window is back, every byte has passed the
//       device's rate.
//   (e) 100,000 files of 1 to 8 KiB in a nested tree into 3 destinations on
//       one disk; target: at most 0.5 x cp -r x3 one after another.
//   (v) the data of (a) and of (b) copied with the check on (every copy read
//       back from the disk and compared with the hash of its source), against
//       the same copy without the check, and against the peer way of doing it
//       by hand: three cp -r at once, then xxh128sum of the sources and of
//       every copy, the copies read uncached (their pages dropped with
//       posix_fadvise, the three destinations hashed at once); targets: at
//       most 1.0 x the peer and 1.6 x the copy without the check.
// Usage: bench_copyrun [ROUNDS] [CASES] (default 3 rounds, each figure the
// median and the spread of the rounds; CASES letters such as "a" or "de",
// default every case but v).
// The data lies under /var/tmp and is removed afterwards.
#include "BenchData.h"
#include "ui/AppStyle.h"
#include "app/TFanfileMainForm.h"
#include "app/Windows.h"
#include "forms/TFanfileMainFormControls.h"
#include "support/ScriptedMessages.h"
#include "support/TestHome.h"

#include <QAction>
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
#include <fcntl.h>
#include <functional>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

QString BenchRoot;

int run(const QString &program, const QStringList &args)
{
    return QProcess::execute(program, args);
}

void writeRandom(const QString &path, qint64 size)
{
    if (!writeRandomFile(path, size))
        qFatal("cannot write %s", qPrintable(path));
}

void writeTree(const QString &root, int files, int perFolder, int minKiB, int maxKiB)
{
    if (!makeTree(root, files, perFolder, minKiB, maxKiB))
        qFatal("cannot write the tree %s", qPrintable(root));
}

// Empty destination folders `name` in each of `places` (by default three
// folders in BenchRoot), the old copies written out first so that one tool's
// write-back does not slow the next.
QStringList freshDestinations(const QString &name, const QStringList &places = {})
{
    QStringList foldas;
    for (int j = 1; j <= 3; ++j) {
        const QString folda =
            places.isEmpty() ? QString(BenchRoot + QStringLiteral("/%1-dst%2").arg(name).arg(j))
                             : QString(places.at(j - 1) + QLatin1Char('/') + name);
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

// "0.660 s (0.640-0.700)": the median and the spread of the rounds.
QByteArray figure(const QList<double> &times)
{
    const auto [low, high] = std::minmax_element(times.begin(), times.end());
    return QStringLiteral("%1 s (%2-%3)")
        .arg(median(times), 0, 'f', 3)
        .arg(*low, 0, 'f', 3)
        .arg(*high, 0, 'f', 3)
        .toUtf8();
}

// The program's windows as a user has them before a run: shown, with
// "確認せずに上書きする" chosen, `sources` and `foldas` registered.
struct Program {
    ScriptedMessages messages;
    FanfileWindows windows = createWindows(messages);
    QStringList foldas;

    Program(const QStringList &sources, const QStringList &foldas) : foldas(foldas)
    {
        windows.mainForm->show();
        QApplication::processEvents();
        TFanfileMainFormControls(windows.mainForm.get()).RadioGroupOverWrite_1->setChecked(true);
        windows.mainForm->AddCopyFiles(sources);
        windows.mainForm->AddPasteFoldas(foldas);
    }

    // Clicks Copy and checks that every destination got `expectedFiles`.
    void copy(qint64 expectedFiles)
    {
        TFanfileMainFormControls(windows.mainForm.get()).BtnCopy->click();
        for (const QString &folda : foldas) {
            if (filesBelow(folda) != expectedFiles)
                qFatal("the program's copy in %s is incomplete", qPrintable(folda));
        }
        if (!messages.entries.isEmpty())
            qFatal("the program reported: %s",
                   qPrintable(messages.texts().join(QLatin1Char('\n'))));
    }
};

// One way of copying the data into fresh destinations, and its times.
struct Way {
    Way(const QString &label, const std::function<void()> &once) : label(label), once(once) {}
    QString label;
    std::function<void()> once;
    QList<double> times;
};

// Runs every way `rounds` times, a different one first each round, each
// after fresh destinations `name` in `places` (see freshDestinations).
void measure(std::vector<Way> &ways, const QString &name, const QStringList &places, int rounds)
{
    const size_t n = ways.size();
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < n; ++k) {
            Way &way = ways[(k + size_t(round)) % n];
            freshDestinations(name, places);
            QElapsedTimer t;
            t.start();
            way.once();
            way.times << t.nsecsElapsed() / 1e9;
        }
    }
    freshDestinations(name, places);
}

// `tool` copying `sources` into each of `foldas`, one after another.
std::function<void()> oneAfterAnother(const QString &tool, const QStringList &options,
                                      const QStringList &sources, const QStringList &foldas)
{
    return [=] {
        for (const QString &folda : foldas) {
            if (run(tool, options + sources + QStringList{folda}) != 0)
                qFatal("%s into %s failed", qPrintable(tool), qPrintable(folda));
        }
    };
}

// One `tool` process for each of `foldas`, all started at once.
std::function<void()> atOnce(const QString &tool, const QStringList &options,
                             const QStringList &sources, const QStringList &foldas)
{
    return [=] {
        std::vector<std::unique_ptr<QProcess>> processes;
        for (const QString &folda : foldas) {
            processes.push_back(std::make_unique<QProcess>());
            processes.back()->setProcessChannelMode(QProcess::ForwardedChannels);
            processes.back()->start(tool, options + sources + QStringList{folda});
        }
        for (const auto &process : processes) {
            process->waitForFinished(-1);
            if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
                qFatal("%s %s failed", qPrintable(tool),
                       qPrintable(process->arguments().join(QLatin1Char(' '))));
        }
    };
}

// The program into the three destinations and the peers every case has.
std::vector<Way> programAndCp(Program &program, qint64 expectedFiles, const QStringList &sources)
{
    const QString cp = QStringLiteral("cp");
    const QStringList r = {QStringLiteral("-r")};
    return {
        {QStringLiteral("program"), [&program, expectedFiles] { program.copy(expectedFiles); }},
        {QStringLiteral("cp -r x3 one after another"),
         oneAfterAnother(cp, r, sources, program.foldas)},
        {QStringLiteral("three cp -r at once"), atOnce(cp, r, sources, program.foldas)},
    };
}

// Prints each way's figure, then the program's time (the first way) over each
// other way's, with the target from `targets` (way index, at most) if any.
void report(const char *title, const std::vector<Way> &ways,
            const std::vector<std::pair<size_t, double>> &targets)
{
    std::printf("%s\n", title);
    for (const Way &way : ways)
        std::printf("  %-48s %s\n", qPrintable(way.label), figure(way.times).constData());
    const double program = median(ways.front().times);
    for (size_t i = 1; i < ways.size(); ++i) {
        const double ratio = program / median(ways[i].times);
        std::printf("  program / %s = %.2f", qPrintable(ways[i].label), ratio);
        for (const auto &[way, atMost] : targets) {
            if (way == i)
                std::printf(" (target <= %.2f: %s)", atMost, ratio <= atMost ? "met" : "MISSED");
        }
        std::printf("\n");
    }
}

// (a) and (b): the program and every peer into three folders on one disk.
void measureOneDisk(const char *title, const QString &name, const QStringList &sources,
                    qint64 expectedFiles, int rounds, bool haveRsync, double preserveTarget)
{
    Program program(sources, freshDestinations(name));
    std::vector<Way> ways = programAndCp(program, expectedFiles, sources);
    const QString cp = QStringLiteral("cp");
    ways.push_back(
        {QStringLiteral("cp -r --preserve=mode,timestamps x3"),
         oneAfterAnother(cp, {QStringLiteral("-r"), QStringLiteral("--preserve=mode,timestamps")},
                         sources, program.foldas)});
    if (haveRsync)
        ways.push_back({QStringLiteral("rsync -a x3 one after another"),
                        oneAfterAnother(QStringLiteral("rsync"), {QStringLiteral("-a")}, sources,
                                        program.foldas)});
    measure(ways, name, {}, rounds);
    std::vector<std::pair<size_t, double>> targets = {{1, 1.0}, {2, 1.0}};
    if (preserveTarget > 0)
        targets.push_back({3, preserveTarget});
    report(title, ways, targets);
}

// (e): many small files, against cp -r only.
void measureManyFiles(const QString &tree, qint64 files, int rounds)
{
    Program program({tree}, freshDestinations(QStringLiteral("e")));
    std::vector<Way> ways = programAndCp(program, files, {tree});
    measure(ways, QStringLiteral("e"), {}, rounds);
    report("(e) 100,000 files of 1-8 KiB in a nested tree into 3 destinations", ways, {{1, 0.5}});
}

// Three ratefs mounts of `rate` under BenchRoot; empty, with the reason
// printed, when they cannot be mounted.
QStringList mountSlowDevices(const char *rate)
{
    const QString ratefs = QCoreApplication::applicationDirPath() + QStringLiteral("/ratefs");
    if (!QFileInfo(ratefs).isExecutable()) {
        std::printf(
            "(d) skipped: ratefs was not built (it needs libfuse3-dev: scripts/setup.sh)\n");
        return {};
    }
    if (::geteuid() != 0) {
        std::printf("(d) skipped: mounting the slow devices needs root\n");
        return {};
    }
    QStringList devices;
    for (int j = 1; j <= 3; ++j) {
        const QString backing = BenchRoot + QStringLiteral("/device%1-data").arg(j);
        const QString at = BenchRoot + QStringLiteral("/device%1").arg(j);
        QDir().mkpath(backing);
        QDir().mkpath(at);
        if (run(ratefs, {QStringLiteral("--rate=%1").arg(QLatin1String(rate)), backing, at}) != 0) {
            std::printf("(d) skipped: ratefs could not mount %s (is /dev/fuse there?)\n",
                        qPrintable(at));
            for (const QString &device : devices)
                run(QStringLiteral("umount"), {device});
            return {};
        }
        devices << at;
    }
    return devices;
}

// (d): the program into three devices, and into one of them as the reference.
void measureSlowDevices(const char *title, const QString &name, const QStringList &sources,
                        qint64 expectedFiles, const QStringList &devices, int rounds)
{
    Program program(sources, freshDestinations(name, devices));
    Program one(sources, {program.foldas.first()});
    std::vector<Way> ways = programAndCp(program, expectedFiles, sources);
    ways.insert(ways.begin() + 1, {QStringLiteral("program into one device (reference)"),
                                   [&one, expectedFiles] { one.copy(expectedFiles); }});
    measure(ways, name, devices, rounds);
    report(title, ways, {{1, 1.2}});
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
    const QString source = BenchRoot + QStringLiteral("/move-src");
    const QString target = other + QStringLiteral("/move-src");
    Program program({}, {other});
    TFanfileMainForm &form = *program.windows.mainForm;
    ScriptedMessages &messages = program.messages;
    // A fresh source beside the tree and nothing at the target, all on the disk.
    const auto prepare = [&] {
        run(QStringLiteral("rm"), {QStringLiteral("-rf"), source, target});
        run(QStringLiteral("cp"), {QStringLiteral("-a"), tree, source});
        ::sync();
    };
    QList<double> programTimes, peer;
    for (int round = 0; round < rounds; ++round) {
        const std::function<void()> ways[] = {
            [&] {
                prepare();
                form.AddCopyFiles({source});
                QElapsedTimer t;
                t.start();
                TFanfileMainFormControls(&form).BtnMove->click();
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
    std::printf("  %-48s %s\n  %-48s %s\n", "program", figure(programTimes).constData(),
                "cp -a + sync + rm -r", figure(peer).constData());
    std::printf("  program / (cp -a + sync + rm -r) = %.2f (target <= 1.00: %s)\n",
                median(programTimes) / median(peer),
                median(programTimes) <= median(peer) ? "met" : "MISSED");
}

} // namespace

// Every file of `folders` (a file stands for itself).
QStringList filesIn(const QStringList &folders)
{
    QStringList files;
    for (const QString &folder : folders) {
        if (QFileInfo(folder).isFile()) {
            files << folder;
            continue;
        }
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    return files;
}

// xxh128sum of `files`, in one process per `parts` at once.
void hashAtOnce(const QList<QStringList> &parts)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QStringList &files : parts) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->setStandardOutputFile(QProcess::nullDevice());
        processes.back()->setStandardInputFile(QProcess::nullDevice());
        processes.back()->start(QStringLiteral("xxh128sum"), files);
    }
    for (const auto &process : processes) {
        process->waitForFinished(-1);
        if (process->exitStatus() != QProcess::NormalExit || process->exitCode() != 0)
            qFatal("xxh128sum failed");
    }
}

// (v): the copy with the check against the copy without it and the peer.
void measureVerified(const char *title, const QString &name, const QStringList &sources,
                     qint64 expectedFiles, int rounds)
{
    const QStringList foldas = freshDestinations(name);
    Program plain(sources, foldas);
    Program checked(sources, foldas);
    // Chosen, not toggled: the choice is remembered, so a window made later
    // starts with the one made before it.
    const auto choose = [](Program &program, bool verify) {
        QAction *item = TFanfileMainFormControls(program.windows.mainForm.get()).MenuVerify;
        if (item->isChecked() != verify)
            item->trigger();
    };
    choose(plain, false);
    choose(checked, true);
    const QStringList r = {QStringLiteral("-r")};
    const auto copyAtOnce = atOnce(QStringLiteral("cp"), r, sources, foldas);
    std::vector<Way> ways = {
        {QStringLiteral("program, copies read back"),
         [&checked, expectedFiles] { checked.copy(expectedFiles); }},
        {QStringLiteral("program without the check"),
         [&plain, expectedFiles] { plain.copy(expectedFiles); }},
        {QStringLiteral("three cp -r at once, xxh128sum uncached"),
         [&] {
             copyAtOnce();
             hashAtOnce({filesIn(sources)});
             ::sync();
             QList<QStringList> copies;
             for (const QString &folda : foldas) {
                 copies << filesIn({folda});
                 for (const QString &file : std::as_const(copies.last())) {
                     const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
                     ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
                     ::close(fd);
                 }
             }
             hashAtOnce(copies);
         }},
    };
    measure(ways, name, {}, rounds);
    report(title, ways, {{1, 1.6}, {2, 1.0}});
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Each figure shows up as its case ends, also when written to a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TestHome home;
    QApplication app(argc, argv);
    applyGraphiteStyle(app);
    const int rounds = argc > 1 ? qMax(1, std::atoi(argv[1])) : 3;
    QByteArray cases;
    for (int i = 2; i < argc; ++i)
        cases += argv[i];
    if (cases.isEmpty())
        cases = "abcde";
    const bool haveRsync = !QStandardPaths::findExecutable(QStringLiteral("rsync")).isEmpty();
    if (!haveRsync)
        std::printf("rsync not found: apt-get install -y rsync\n");

    BenchRoot = QStringLiteral("/var/tmp/fanfile-bench-%1").arg(::getpid());
    QDir().mkpath(BenchRoot);

    // (a) and (c): 5 x 10 folders of 100 files each.
    const QString tree = BenchRoot + QStringLiteral("/tree");
    if (cases.contains('a') || cases.contains('c') || cases.contains('v'))
        writeTree(tree, 5000, 100, 1, 64);
    const QStringList large = {BenchRoot + QStringLiteral("/large1.bin"),
                               BenchRoot + QStringLiteral("/large2.bin")};
    if (cases.contains('b') || cases.contains('v')) {
        for (const QString &path : large)
            writeRandom(path, 256 * 1024 * 1024);
    }
    const QStringList medium = {BenchRoot + QStringLiteral("/medium1.bin"),
                                BenchRoot + QStringLiteral("/medium2.bin")};
    const QString pieces = BenchRoot + QStringLiteral("/pieces");
    if (cases.contains('d')) {
        for (const QString &path : medium)
            writeRandom(path, 64 * 1024 * 1024);
        writeTree(pieces, 500, 100, 256, 256);
    }
    // (e) 10 x 10 folders of 1,000 files each.
    const QString many = BenchRoot + QStringLiteral("/many");
    if (cases.contains('e'))
        writeTree(many, 100000, 1000, 1, 8);
    ::sync();

    std::printf("rounds: %d; each figure the median (the fastest-the slowest round)\n", rounds);
    if (cases.contains('a'))
        measureOneDisk("(a) 5,000 files of 1-64 KiB in a nested tree into 3 destinations",
                       QStringLiteral("a"), {tree}, 5000, rounds, haveRsync, 0.85);
    if (cases.contains('b'))
        measureOneDisk("(b) two files of 256 MiB into 3 destinations", QStringLiteral("b"), large,
                       2, rounds, haveRsync, 0);
    if (cases.contains('c')) {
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
    if (cases.contains('d')) {
        const QStringList devices = mountSlowDevices("50M");
        if (!devices.isEmpty()) {
            measureSlowDevices("(d) two files of 64 MiB into 3 separate devices of 50 MiB/s",
                               QStringLiteral("d"), medium, 2, devices, rounds);
            measureSlowDevices("(d) 500 files of 256 KiB into 3 separate devices of 50 MiB/s",
                               QStringLiteral("d"), {pieces}, 500, devices, rounds);
            for (const QString &device : devices)
                run(QStringLiteral("umount"), {device});
        }
    }
    if (cases.contains('e'))
        measureManyFiles(many, 100000, rounds);
    if (cases.contains('v')) {
        measureVerified("(v) the files of (a), with the check, into 3 destinations",
                        QStringLiteral("va"), {tree}, 5000, rounds);
        measureVerified("(v) the files of (b), with the check, into 3 destinations",
                        QStringLiteral("vb"), large, 2, rounds);
    }

    run(QStringLiteral("rm"), {QStringLiteral("-rf"), BenchRoot});
    return 0;
}
