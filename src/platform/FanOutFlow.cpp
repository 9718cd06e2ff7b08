#include "platform/FanOutFlow_p.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform::filecopy {

namespace {

// One target taking part.
struct Writer {
    ChunkSink *sink = nullptr;
    qint64 next = 0;     // the number of the chunk it writes next
    qint64 position = 0; // where its last chunk ended
    int error = 0;
    bool finished = false;
};

// What the reader and the writers share, under `mutex`.
struct Flow {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<ChunkPtr> window; // chunks not yet written by every writer
    qint64 base = 0;             // the number of window.front()
    qint64 count = 0;            // chunks read so far
    quint64 writes = 0;          // chunks written so far, by any writer
    bool ended = false;          // every chunk is read
    bool stopped = false;        // cancelled, or the source failed
    std::vector<Writer> writers;

    // Frees the chunks every writer still writing has written.
    void trim()
    {
        while (!window.empty()) {
            for (const Writer &writer : writers) {
                if (writer.error == 0 && writer.next <= base)
                    return;
            }
            window.pop_front();
            ++base;
        }
    }
    bool writing() const
    {
        for (const Writer &writer : writers) {
            if (writer.error == 0 && !writer.finished)
                return true;
        }
        return false;
    }
    bool finished() const
    {
        for (const Writer &writer : writers) {
            if (!writer.finished)
                return false;
        }
        return true;
    }
    // The summed progress: a failed writer counts as done in full.
    QPair<qint64, qint64> progress(qint64 each) const
    {
        qint64 done = 0;
        for (const Writer &writer : writers)
            done += writer.error != 0 ? each : qMin(writer.position, each);
        return {each * qint64(writers.size()), done};
    }
};

// The data and what the target carries besides, on its own thread.
void writeTarget(Flow &flow, Writer &writer, const ChunkSource &source)
{
    int error = 0;
    for (;;) {
        ChunkPtr chunk;
        {
            std::unique_lock<std::mutex> lock(flow.mutex);
            flow.changed.wait(
                lock, [&] { return flow.stopped || writer.next < flow.count || flow.ended; });
            if (flow.stopped || writer.next >= flow.count)
                break;
            chunk = flow.window[size_t(writer.next - flow.base)];
        }
        error = writer.sink->write(*chunk);
        {
            std::lock_guard<std::mutex> lock(flow.mutex);
            ++flow.writes;
            if (error != 0) {
                writer.error = error;
            } else {
                writer.position = chunk->offset + chunk->size;
                ++writer.next;
            }
            flow.trim();
        }
        flow.changed.notify_all();
        if (error != 0)
            break;
    }
    bool stopped;
    {
        std::lock_guard<std::mutex> lock(flow.mutex);
        stopped = flow.stopped;
    }
    if (error == 0 && !stopped)
        error = writer.sink->finish();
    {
        std::lock_guard<std::mutex> lock(flow.mutex);
        if (error != 0)
            writer.error = error;
        // A sparse copy ending in a hole reaches its size only here.
        if (error == 0 && !stopped && source.total() > writer.position) {
            writer.position = source.total();
            ++flow.writes;
        }
        writer.finished = true;
        flow.trim();
    }
    flow.changed.notify_all();
}

// Reads the source while the writers write it, reporting and answering
// cancel between chunks. Returns the source's code, or 0 with `cancelled`.
int readAndWrite(Flow &flow, ChunkSource &source, int noThread, const CopyProgress &progress,
                 bool &cancelled)
{
    const size_t bound = size_t(kFanOutInFlight / kFanOutChunk);
    // The writers are stopped and joined on every way out, an exception
    // from the progress callback or the reader included.
    struct Joined {
        Flow &flow;
        std::vector<std::thread> threads;
        ~Joined()
        {
            {
                std::lock_guard<std::mutex> lock(flow.mutex);
                flow.ended = true;
                flow.stopped = flow.stopped || !threads.empty();
            }
            flow.changed.notify_all();
            for (std::thread &thread : threads)
                thread.join();
        }
    } joined{flow, {}};
    std::vector<std::thread> &threads = joined.threads;
    for (Writer &writer : flow.writers) {
        try {
            threads.emplace_back(writeTarget, std::ref(flow), std::ref(writer), std::cref(source));
        } catch (const std::system_error &) {
            std::lock_guard<std::mutex> lock(flow.mutex);
            writer.error = noThread;
            writer.finished = true;
            flow.trim();
        }
    }
    int error = 0;
    quint64 reported = 0;
    // Waits for `ready`, reporting progress whenever a chunk was written.
    const auto waitFor = [&](const auto &ready) {
        for (;;) {
            QPair<qint64, qint64> now;
            {
                std::unique_lock<std::mutex> lock(flow.mutex);
                flow.changed.wait(lock, [&] { return ready() || flow.writes != reported; });
                if (flow.writes == reported)
                    return;
                reported = flow.writes;
                now = flow.progress(source.total());
            }
            if (progress && !cancelled && !progress(now.first, now.second)) {
                cancelled = true;
                {
                    std::lock_guard<std::mutex> lock(flow.mutex);
                    flow.stopped = true;
                }
                flow.changed.notify_all();
            }
        }
    };
    while (!cancelled) {
        waitFor([&] { return flow.window.size() < bound || !flow.writing(); });
        bool writing;
        {
            std::lock_guard<std::mutex> lock(flow.mutex);
            writing = flow.writing();
        }
        if (cancelled || !writing)
            break;
        ChunkPtr chunk;
        error = source.next(chunk);
        if (error != 0 || !chunk)
            break;
        {
            std::lock_guard<std::mutex> lock(flow.mutex);
            flow.window.push_back(std::move(chunk));
            ++flow.count;
        }
        flow.changed.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(flow.mutex);
        flow.ended = true;
        if (error != 0)
            flow.stopped = true;
    }
    flow.changed.notify_all();
    waitFor([&] { return flow.finished(); });
    for (std::thread &thread : threads)
        thread.join();
    threads.clear();
    return error;
}

// A file of one chunk at most, or one that grew: read once, then written
// target after target on this thread.
int readThenWrite(Flow &flow, ChunkSource &source, const CopyProgress &progress, bool &cancelled)
{
    for (;;) {
        ChunkPtr chunk;
        if (const int error = source.next(chunk))
            return error;
        for (Writer &writer : flow.writers) {
            if (writer.error != 0)
                continue;
            if (chunk) {
                writer.error = writer.sink->write(*chunk);
                writer.position = chunk->offset + chunk->size;
            } else {
                writer.error = writer.sink->finish();
                // A sparse copy ending in a hole reaches its size only here.
                if (writer.error != 0 || source.total() <= writer.position)
                    continue;
                writer.position = source.total();
            }
            const QPair<qint64, qint64> now = flow.progress(source.total());
            if (progress && !progress(now.first, now.second)) {
                cancelled = true;
                return 0;
            }
        }
        if (!chunk || !flow.writing())
            return 0;
    }
}

} // namespace

int fanOut(ChunkSource &source, const std::vector<ChunkSink *> &sinks, bool threaded, int noThread,
           const CopyProgress &progress, bool &cancelled, std::vector<int> &errors)
{
    Flow flow;
    for (ChunkSink *sink : sinks)
        flow.writers.push_back({sink});
    cancelled = false;
    const QPair<qint64, qint64> start = flow.progress(source.total());
    int error = 0;
    if (progress && !progress(start.first, 0))
        cancelled = true;
    else if (threaded)
        error = readAndWrite(flow, source, noThread, progress, cancelled);
    else
        error = readThenWrite(flow, source, progress, cancelled);
    errors.clear();
    for (const Writer &writer : flow.writers)
        errors.push_back(writer.error);
    return error;
}

int HashedSource::next(ChunkPtr &chunk)
{
    const int error = m_source.next(chunk);
    if (error == 0 && chunk) {
        m_hasher.addZeros(chunk->offset - m_hashed);
        m_hasher.add(chunk->data.get(), chunk->size);
        m_hashed = chunk->offset + chunk->size;
    }
    return error;
}

ContentHash HashedSource::result(qint64 length)
{
    if (length > m_hashed) {
        m_hasher.addZeros(length - m_hashed);
        m_hashed = length;
    }
    return m_hasher.result();
}

bool hashAsked(const std::vector<CopyTarget> &targets)
{
    for (const CopyTarget &target : targets) {
        if (target.hash)
            return true;
    }
    return false;
}

} // namespace platform::filecopy
