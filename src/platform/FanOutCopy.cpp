/*
 * Copies one entry into several targets, and runs such copies on a set of worker threads. A copy
 * first sets aside the targets whose folder is not open, then either shares one read of the data
 * among the rest or makes them one by one. In the pool, a job goes from the waiting queue to a
 * worker and its outcomes to the done list, which the caller empties; one mutex guards both lists
 * and the counters. Cancelling raises a count that running jobs compare with the value they
 * started with.
 */
#include "platform/FanOutCopy.h"

#include "platform/FileCopy_p.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {

std::vector<CopyOutcome> copyEntryToTargets(const Folder &from, const NativeName &name,
                                            EntryKind kind, bool followLink,
                                            const std::vector<CopyTarget> &targets,
                                            const CopyProgress &progress)
{
    std::vector<CopyOutcome> outcomes(targets.size());
    // A folder that is not there is told before the source is looked at.
    std::vector<CopyTarget> open;
    // Maps a place in `open` back to its place in `targets`: if only the second of three targets
    // is closed, openAt is {0, 2}, and the outcome of open[1] goes to outcomes[2].
    std::vector<size_t> openAt;
    for (size_t i = 0; i < targets.size(); ++i) {
        if (!from.valid() || !targets[i].folder || !targets[i].folder->valid()) {
            outcomes[i] = filecopy::failed(filecopy::failure(ErrorKind::NotFound));
        } else {
            open.push_back(targets[i]);
            openAt.push_back(i);
        }
    }
    if (open.empty())
        return outcomes;
    // Looked up once for all targets. A failure here is given only to the open ones; the others
    // keep their NotFound.
    if (kind == EntryKind::Unknown) {
        SystemResult error;
        kind = from.kindOf(name, followLink, &error);
        if (!error.ok()) {
            for (const size_t i : openAt)
                outcomes[i] = filecopy::failed(error);
            return outcomes;
        }
    }
    // A link that is not followed has no data to share, so it takes the loop below even with
    // several targets.
    const bool data = kind == EntryKind::File || (kind == EntryKind::Link && followLink);
    if (data && open.size() > 1) {
        const std::vector<CopyOutcome> written =
            filecopy::copyRegularToTargets(from, name, followLink, open, progress);
        for (size_t j = 0; j < open.size(); ++j)
            outcomes[openAt[j]] = written[j];
        return outcomes;
    }
    // One target, or nothing to read: each is made as copyEntry makes it.
    for (size_t j = 0; j < open.size(); ++j) {
        const CopyTarget &target = open[j];
        outcomes[openAt[j]] =
            copyEntry(from, name, kind, followLink, *target.folder, target.name, target.rule,
                      target.candidate, progress, target.keep, target.hash);
    }
    return outcomes;
}

} // namespace platform

namespace platform {

struct FanOutPool::State {
    mutable std::mutex mutex;
    std::condition_variable work;     // a job waits, or the pool stops
    std::condition_variable finished; // a job finished
    std::deque<Job> waiting;
    std::vector<Finished> done;
    std::vector<std::thread> threads;
    int queued = 0;
    // Counts jobs waiting, running, or done but not yet taken.
    int pending = 0;
    bool stopping = false;
    // Raised by cancel(); a job started before it reads it.
    std::atomic<quint64> cancels{0};

    void run()
    {
        for (;;) {
            Job job;
            quint64 cancelsAtStart;
            {
                std::unique_lock<std::mutex> lock(mutex);
                work.wait(lock, [&] { return stopping || !waiting.empty(); });
                // Reached only when stopping: jobs still queued at that point would be run before
                // the thread ends.
                if (waiting.empty())
                    return;
                job = std::move(waiting.front());
                waiting.pop_front();
                // Read under the lock that took the job, as cancel() raises the count under it
                // too: a job is either still in `waiting` when cancelled, or holds the older count
                // and notices the change.
                cancelsAtStart = cancels.load();
            }
            Finished result;
            result.tag = job.tag;
            // Runs without the lock, so other workers, submit() and take() go on meanwhile. A job
            // started at count 2 is told to stop once cancel() makes it 3.
            result.outcomes = copyEntryToTargets(
                *job.from, job.name, job.kind, job.followLink, job.targets,
                [&](qint64, qint64) { return cancels.load() == cancelsAtStart; });
            {
                std::lock_guard<std::mutex> lock(mutex);
                done.push_back(std::move(result));
            }
            finished.notify_all();
        }
    }
};

FanOutPool::FanOutPool(int threads, int queued) : m_state(std::make_unique<State>())
{
    m_state->queued = qMax(1, queued);
    for (int i = 0; i < qMax(1, threads); ++i) {
        try {
            m_state->threads.emplace_back([state = m_state.get()] { state->run(); });
        } catch (const std::system_error &) {
            if (i > 0)
                break; // fewer threads than asked for
            // Without a single thread, submitted jobs would never finish.
            throw;
        }
    }
}

FanOutPool::~FanOutPool()
{
    // Empties the queue before `stopping` is set, so that the workers have only their current job
    // to end before the joins return.
    cancel();
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->work.notify_all();
    for (std::thread &thread : m_state->threads)
        thread.join();
}

bool FanOutPool::submit(Job job)
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        // Only waiting jobs count against the limit, not running or finished ones.
        if (int(m_state->waiting.size()) >= m_state->queued)
            return false;
        m_state->waiting.push_back(std::move(job));
        ++m_state->pending;
    }
    m_state->work.notify_one();
    return true;
}

std::vector<FanOutPool::Finished> FanOutPool::take(int ms)
{
    std::unique_lock<std::mutex> lock(m_state->mutex);
    if (m_state->done.empty() && ms > 0)
        m_state->finished.wait_for(lock, std::chrono::milliseconds(ms),
                                   [&] { return !m_state->done.empty(); });
    std::vector<Finished> done;
    done.swap(m_state->done);
    // Lowered here rather than when a job ends: with 5 pending and 2 taken, 3 remain.
    m_state->pending -= int(done.size());
    return done;
}

int FanOutPool::pending() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->pending;
}

void FanOutPool::cancel()
{
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        ++m_state->cancels;
        for (Job &job : m_state->waiting) {
            Finished result;
            result.tag = job.tag;
            CopyOutcome cancelled;
            cancelled.status = CopyStatus::Cancelled;
            // Waiting jobs still yield one outcome per target, so the caller gets every tag back
            // through take() and `pending` stays right.
            result.outcomes.assign(job.targets.size(), cancelled);
            m_state->done.push_back(std::move(result));
        }
        m_state->waiting.clear();
    }
    m_state->finished.notify_all();
}

} // namespace platform
