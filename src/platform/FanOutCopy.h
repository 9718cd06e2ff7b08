#pragma once

#include "platform/FileCopy.h"

#include <vector>

namespace platform {

// One place a fanned-out copy writes: the arguments copyEntry takes for its
// target. `folder` must stay open until the copy returns.
struct CopyTarget {
    const Folder *folder = nullptr;
    NativeName name;
    TargetRule rule = TargetRule::FailIfExists;
    NameCandidate candidate;
    KeepEntry keep;
    // Hash the data this target gets (CopyOutcome::hash). The source is still
    // read once, and hashed once, however many targets ask.
    bool hash = false;
};

// Copies the entry `name` of the folder `from` into every target at once,
// reading its data once: the result is one outcome per target, in their
// order, each exactly what copyEntry would give for that target alone (its
// rule, the unnamed or hidden temporary file named only once complete, the
// attributes and access rules, SameFile, Kept, TargetExists, Failed,
// sourceChanged).
//
// A regular file is read once, in chunks that every target still taking
// part writes; one target alone is copied as copyEntry does (the kernel's
// copy, reflinks where the file system has them). A target that is refused
// or fails (a full disk, a write error) drops out with its outcome and
// never fails or holds up the others; a source that cannot be read fails
// every target still writing. Links and named pipes have no data to share:
// each target is made as copyEntry makes it.
//
// Threads: a file larger than kFanOutThreaded is written by one thread per
// target while this thread reads; a smaller one is read once and written
// target after target on this thread, which costs no thread per file. Chunks are
// shared by the writers and freed once the last has written them; at most
// kFanOutInFlight bytes of a source are in memory at once, so the slowest
// target holds the others back by that much at most.
//
// `progress`, `candidate` and `keep` are called on the caller's thread
// only. `progress` sums over the targets that take part: total is the
// source's size times their number, done the bytes they have written (one
// that failed counts as written in full); it is called after every chunk
// any target writes, and answering false cancels every target within one
// chunk: each ends Cancelled and leaves nothing behind.
//
// Copies of different sources may run on several threads at once
// (FanOutPool below).
std::vector<CopyOutcome> copyEntryToTargets(const Folder &from, const NativeName &name,
                                            EntryKind kind, bool followLink,
                                            const std::vector<CopyTarget> &targets,
                                            const CopyProgress &progress = {});

// The size of the chunks a fanned-out copy reads: small enough that a chunk
// is still in the processor's cache when the targets write it (one 256 MiB
// file into three folders, three runs of 7 rounds each, alternating: 4 MiB
// chunks 1.00-1.02 x the time of three cp at once, 512 KiB 0.95-0.96 x). The size of a file written
// by one thread per target, and the bytes of one source held in memory at most.
constexpr qint64 kFanOutChunk = 512 * 1024;
constexpr qint64 kFanOutThreaded = 4 * 1024 * 1024;
constexpr qint64 kFanOutInFlight = 64 * 1024 * 1024;

// Several copies in flight at once, for many small files, whose copies are
// each too short to keep the disks busy: every job is one
// copyEntryToTargets call run on one of the pool's threads. At most
// `threads` jobs run at once and at most `queued` wait, so the memory in
// flight is at most `threads` times kFanOutInFlight. A job's `candidate`
// and `keep` are called on the pool's threads, so they must be safe to call
// from there; jobs report no bytes, only their outcomes as they finish. The
// folders of a job must stay open until its outcomes are taken.
class FanOutPool {
public:
    struct Job {
        quint64 tag = 0; // the caller's, handed back with the outcomes
        const Folder *from = nullptr;
        NativeName name;
        EntryKind kind = EntryKind::Unknown;
        bool followLink = false;
        std::vector<CopyTarget> targets;
    };
    struct Finished {
        quint64 tag = 0;
        std::vector<CopyOutcome> outcomes; // one per target, as copyEntryToTargets gives
    };

    explicit FanOutPool(int threads = 4, int queued = 64);
    // Cancels what is not finished and waits for the jobs that run.
    ~FanOutPool();
    FanOutPool(const FanOutPool &) = delete;
    FanOutPool &operator=(const FanOutPool &) = delete;

    // Queues `job`; false, and nothing queued, while `queued` jobs wait.
    bool submit(Job job);
    // The jobs finished since the last call, in the order they finished;
    // waits up to `ms` milliseconds for one when none is.
    std::vector<Finished> take(int ms = 0);
    // Jobs submitted whose outcomes are not taken yet.
    int pending() const;
    // Jobs that run end Cancelled within one chunk; those that wait end
    // Cancelled without starting. Jobs submitted afterwards run.
    void cancel();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace platform
