// Times the read-once copy into three folders (platform::copyEntryToTargets)
// against three cp -r started at once and against three copyEntry calls per
// file, one target after another, on the same data in the same run:
// (a) one file of 256 MiB, (b) 5,000 files of 1 to 64 KiB in 100 folders.
// The variants take turns in a rotating order; each round starts with the
// targets removed and the file system written out. Shown: median, lowest
// and highest of the rounds, warm cache, until the copy returned.
//
// Usage: bench_fanout [folder for the data, default /var/tmp] [rounds, default 5]

#include "platform/FanOutCopy.h"
#include "platform/FileSystem.h"

#include "BenchData.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace {

// compare() drives the measurement: it builds a list of variants, each a closure that does one
// whole copy and returns whether it worked, and times them in turn before report() prints the
// figures. The variants that copy through platform calls share one walk, copyTree, or its flat
// single-file counterpart, and differ in the per-file function they pass to it; the cp variant
// starts processes instead. Folders opened by the walk live in g_open, which may be emptied after
// a run has ended but not before.
constexpr int kTargets = 3;

struct Entry {
    QByteArray name;
    bool folder;
};

// Reads the whole listing and closes the folder before returning, so copyTree can recurse without
// holding a directory stream open on each level.
std::vector<Entry> entriesOf(const QString &path)
{
    std::vector<Entry> entries;
    DIR *dir = ::opendir(QFile::encodeName(path).constData());
    if (!dir)
        return entries;
    while (const dirent *e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name != "." && name != "..")
            entries.push_back({name, e->d_type == DT_DIR});
    }
    ::closedir(dir);
    return entries;
}

// The walk of a copy into every target: folders made in each, each file
// copied by `copy` from the open source folder into the open targets.
using CopyFiles = std::function<bool(const platform::Folder &from, const platform::NativeName &,
                                     const std::vector<platform::CopyTarget> &)>;

// The folders of a run, open until the run ends: jobs of a pool use them
// after the walk has moved on.
std::vector<std::unique_ptr<platform::Folder>> g_open;

// The returned reference stays valid while more folders are opened: g_open holds pointers, so its
// growth does not move the Folder objects.
const platform::Folder &openFolder(const QString &path)
{
    g_open.push_back(std::make_unique<platform::Folder>(platform::Folder::open(path)));
    return *g_open.back();
}

bool copyTree(const QString &source, const QStringList &targets, const CopyFiles &copy)
{
    std::vector<const platform::Folder *> folders;
    for (const QString &target : targets) {
        // mkdir also fails on a folder that exists, so the targets must be gone before a run;
        // clear() in compare() removes them.
        if (::mkdir(QFile::encodeName(target).constData(), 0755) != 0)
            return false;
        folders.push_back(&openFolder(target));
    }
    const platform::Folder &from = openFolder(source);
    bool ok = true;
    for (const Entry &e : entriesOf(source)) {
        const QString name = QFile::decodeName(e.name);
        if (e.folder) {
            QStringList sub;
            for (const QString &target : targets)
                sub << target + QLatin1Char('/') + name;
            // The recursive call stands before `&& ok`, so a failure is remembered without
            // skipping the rest of the tree. The files below follow the same order.
            ok = copyTree(source + QLatin1Char('/') + name, sub, copy) && ok;
            continue;
        }
        std::vector<platform::CopyTarget> to;
        const platform::NativeName native = platform::NativeName::fromNative(e.name);
        for (const platform::Folder *folder : folders)
            to.push_back({folder, native, platform::TargetRule::FailIfExists, {}, {}});
        ok = copy(from, native, to) && ok;
    }
    return ok;
}

bool fanOut(const platform::Folder &from, const platform::NativeName &name,
            const std::vector<platform::CopyTarget> &to)
{
    bool ok = true;
    for (const platform::CopyOutcome &outcome : platform::copyEntryToTargets(
             from, name, platform::EntryKind::File, false, to, [](qint64, qint64) { return true; }))
        ok = outcome.done() && ok;
    return ok;
}

// Has the same signature as fanOut, so the same walk can drive both. Each target gets its own
// copyEntry call, and a failed one does not stop the next.
bool oneAfterAnother(const platform::Folder &from, const platform::NativeName &name,
                     const std::vector<platform::CopyTarget> &to)
{
    bool ok = true;
    for (const platform::CopyTarget &target : to)
        ok = platform::copyEntry(from, name, platform::EntryKind::File, false, *target.folder,
                                 target.name, target.rule, {}, [](qint64, qint64) { return true; })
                 .done() &&
             ok;
    return ok;
}

// Several files in flight: the walk submits, the pool copies.
struct Pooled {
    platform::FanOutPool pool{6, 64};
    bool ok = true;

    void collect(int ms)
    {
        for (const auto &finished : pool.take(ms)) {
            for (const platform::CopyOutcome &outcome : finished.outcomes)
                ok = outcome.done() && ok;
        }
    }
    bool submit(const platform::Folder &from, const platform::NativeName &name,
                const std::vector<platform::CopyTarget> &to)
    {
        // The job carries the address of `from` and, in `to`, those of the target folders, so they
        // must stay open until finish() has returned. copyTree ensures this by opening them
        // through g_open.
        platform::FanOutPool::Job job{0, &from, name, platform::EntryKind::File, false, to};
        // A refused job is offered again after finished ones have been collected, so the walk
        // waits instead of losing a file.
        while (!pool.submit(job))
            collect(10);
        // True means accepted, not copied: a failed copy shows up in `ok` and so in finish().
        return true;
    }
    bool finish()
    {
        while (pool.pending() > 0)
            collect(10);
        return ok;
    }
};

bool threeCpAtOnce(const QString &source, const QStringList &targets)
{
    // Held by pointer because a QProcess can be neither copied nor moved. All are started before
    // the first wait, which lets them run side by side.
    std::vector<std::unique_ptr<QProcess>> cps;
    for (const QString &target : targets) {
        cps.push_back(std::make_unique<QProcess>());
        cps.back()->start(QStringLiteral("cp"), {QStringLiteral("-r"), source, target});
    }
    bool ok = true;
    for (const auto &cp : cps)
        ok = cp->waitForFinished(-1) && cp->exitCode() == 0 && ok;
    return ok;
}

struct Figures {
    const char *name;
    std::function<bool()> run;
    std::vector<double> seconds;
};

void report(const char *title, std::vector<Figures> &variants, int rounds)
{
    std::printf("%s, into %d folders (%d rounds: median [lowest-highest])\n", title, kTargets,
                rounds);
    // The cp variant is the yardstick and is found by its place, so it must remain second in the
    // list that compare() builds. If its median is 0.40 s, a variant at 0.60 s is shown as 1.50.
    const double peer = [&] {
        std::vector<double> v = variants[1].seconds;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }();
    for (Figures &f : variants) {
        std::sort(f.seconds.begin(), f.seconds.end());
        // With an even number of rounds this is the upper of the two middle values: of 4 sorted
        // times, the one at index 2.
        const double median = f.seconds[f.seconds.size() / 2];
        std::printf("  %-34s %7.3f s [%.3f-%.3f]  %.2f x three cp at once\n", f.name, median,
                    f.seconds.front(), f.seconds.back(), median / peer);
    }
    std::fflush(stdout);
}

void compare(const char *title, const QString &work, const QString &source, bool tree, int rounds)
{
    QStringList targets;
    for (int i = 0; i < kTargets; ++i)
        targets << work + QStringLiteral("/to%1").arg(i);
    const auto clear = [&] {
        for (const QString &target : targets)
            QDir(target).removeRecursively();
        ::sync();
    };
    // A single file is copied into existing folders, as a tree's files are.
    const auto files = [&](const CopyFiles &copy) {
        if (tree)
            return copyTree(source, targets, copy);
        // All folders are opened before the first address is taken, as a growing vector could move
        // them. They close when this lambda returns, so the copy must be finished by then.
        std::vector<platform::Folder> folders;
        for (const QString &target : targets) {
            ::mkdir(QFile::encodeName(target).constData(), 0755);
            folders.push_back(platform::Folder::open(target));
        }
        std::vector<platform::CopyTarget> to;
        for (const platform::Folder &folder : folders)
            to.push_back({&folder,
                          platform::NativeName::fromText(QStringLiteral("big.bin")),
                          platform::TargetRule::FailIfExists,
                          {},
                          {}});
        return copy(platform::Folder::open(source), to[0].name, to);
    };
    const auto pooled = [&] {
        Pooled pool;
        const bool walked =
            files([&](const platform::Folder &from, const platform::NativeName &name,
                      const std::vector<platform::CopyTarget> &to) {
                return pool.submit(from, name, to);
            });
        // finish() stands first so that it runs even if the walk failed; with the operands
        // swapped, a failed walk would skip waiting for the jobs already submitted.
        return pool.finish() && walked;
    };
    std::vector<Figures> variants;
    variants.push_back({"read once (copyEntryToTargets)", [&] { return files(fanOut); }, {}});
    variants.push_back({"three cp -r at once",
                        [&] {
                            if (tree)
                                return threeCpAtOnce(source, targets);
                            // cp puts a single file into an existing folder, so the folders are
                            // made here. For a tree they must be absent, or cp -r would nest the
                            // source inside them.
                            for (const QString &target : targets)
                                ::mkdir(QFile::encodeName(target).constData(), 0755);
                            return threeCpAtOnce(source + QStringLiteral("/big.bin"), targets);
                        },
                        {}});
    variants.push_back(
        {"copyEntry x3 one after another", [&] { return files(oneAfterAnother); }, {}});
    // Left out for the single file, whose folders close when files() returns, before pool.finish()
    // could wait for jobs that point to them.
    if (tree)
        variants.push_back({"read once, 6 files in flight (pool)", pooled, {}});
    for (int round = 0; round < rounds; ++round) {
        for (size_t k = 0; k < variants.size(); ++k) {
            // With three variants, round 0 runs them as 0, 1, 2, round 1 as 1, 2, 0 and round 2 as
            // 2, 0, 1.
            Figures &f = variants[(size_t(round) + k) % variants.size()];
            clear();
            QElapsedTimer timer;
            timer.start();
            if (!f.run())
                std::fprintf(stderr, "%s failed\n", f.name);
            f.seconds.push_back(timer.nsecsElapsed() / 1e9);
            // Comes after the clock is read, so closing the walk's folders is not timed, and after
            // run() has returned, when the pool has been drained.
            g_open.clear();
        }
    }
    clear();
    report(title, variants, rounds);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString base = args.size() > 1 ? args.at(1) : QStringLiteral("/var/tmp");
    // Text that is not a number becomes 0 and then 1, so report() has at least one time per
    // variant.
    const int rounds = args.size() > 2 ? qMax(1, args.at(2).toInt()) : 5;

    QTemporaryDir work(base + QStringLiteral("/fanfile-bench-XXXXXX"));
    if (!work.isValid()) {
        std::fprintf(stderr, "cannot create a folder in %s\n", qPrintable(base));
        return 1;
    }
    std::printf("data in %s\n", qPrintable(work.path()));

    const QString big = work.path() + QStringLiteral("/big");
    if (!platform::forceDirectories(big).ok() ||
        !writeRandomFile(big + QStringLiteral("/big.bin"), 256 * kMiB)) {
        std::fprintf(stderr, "cannot write the data\n");
        return 1;
    }
    compare("(a) 1 file of 256 MiB", work.path(), big, false, rounds);
    QDir(big).removeRecursively();

    const QString tree = work.path() + QStringLiteral("/tree");
    if (!makeTree(tree)) {
        std::fprintf(stderr, "cannot write the data\n");
        return 1;
    }
    compare("(b) 5,000 files of 1-64 KiB in 100 folders", work.path(), tree, true, rounds);
    return 0;
}
