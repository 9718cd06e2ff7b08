// A regular file read once into several targets (FanOutFlow_p.h), each
// target opened, finished and committed as the copy into one target does it
// (FileCopy_win.cpp).
//
// The data moves with plain buffered ReadFile and WriteFile calls: with a
// thread per target the devices already work at once, which is what
// overlapped calls would give, and unbuffered calls would need sector-sized
// buffers and a last write padded and cut back for every target, while each
// copy is flushed to its disk before it takes its name in any case.
#include "platform/FanOutFlow_p.h"
#include "platform/FileCopy_win_p.h"

#include <optional>

namespace platform::filecopy {

namespace {

CopyOutcome outcomeOf(CopyStatus status, DWORD error = 0)
{
    CopyOutcome outcome = error ? failed(SystemResult::fromNative(int(error))) : CopyOutcome{};
    outcome.status = status;
    return outcome;
}

// The source's data in chunks up to its end, as the copy into one target
// reads it (a file that grows meanwhile is read as far as it goes).
class ChunkReader : public ChunkSource {
public:
    ChunkReader(HANDLE in, qint64 size) : m_in(in), m_size(size) {}

    int next(ChunkPtr &next) override
    {
        next.reset();
        auto chunk = std::make_shared<Chunk>();
        chunk->data.reset(new char[size_t(kFanOutChunk)]);
        DWORD read = 0;
        if (!::ReadFile(m_in, chunk->data.get(), DWORD(kFanOutChunk), &read, nullptr))
            return int(::GetLastError());
        if (read == 0)
            return 0;
        chunk->offset = m_pos;
        chunk->size = read;
        m_pos += read;
        next = std::move(chunk);
        return 0;
    }
    qint64 total() const override { return qMax(m_size, m_pos); }

private:
    HANDLE m_in;
    qint64 m_size;
    qint64 m_pos = 0;
};

// One target taking part: its data in order, then its streams, time and
// attributes.
class TargetSink : public ChunkSink {
public:
    explicit TargetSink(const SourceFile &source) : m_source(source) {}

    int write(const Chunk &chunk) override
    {
        return int(writeData(target.out.get(), chunk.data.get(), DWORD(chunk.size)));
    }
    int finish() override { return int(finishTarget(target, m_source)); }

    TargetWrite target;

private:
    const SourceFile &m_source;
};

} // namespace

std::vector<CopyOutcome> copyRegularToTargets(const Folder &from, const NativeName &name,
                                              bool followLink,
                                              const std::vector<CopyTarget> &targets,
                                              const CopyProgress &progress)
{
    std::vector<CopyOutcome> outcomes(targets.size());
    SourceFile source;
    if (const DWORD error = openSource(from, name, followLink, source)) {
        for (CopyOutcome &outcome : outcomes)
            outcome = outcomeOf(CopyStatus::Failed, error);
        return outcomes;
    }
    std::vector<std::unique_ptr<TargetSink>> writers;
    std::vector<ChunkSink *> sinks;
    std::vector<size_t> writerOf(targets.size(), size_t(-1));
    for (size_t i = 0; i < targets.size(); ++i) {
        auto writer = std::make_unique<TargetSink>(source);
        writer->target.to = targets[i];
        if (openTarget(writer->target, source, outcomes[i])) {
            writerOf[i] = writers.size();
            sinks.push_back(writer.get());
            writers.push_back(std::move(writer));
        }
    }
    if (writers.empty())
        return outcomes;

    ChunkReader reader(source.in.get(), source.stamp.size);
    std::optional<HashedSource> hashed;
    if (hashAsked(targets))
        hashed.emplace(reader);
    bool cancelled = false;
    std::vector<int> errors;
    const int error = fanOut(hashed ? static_cast<ChunkSource &>(*hashed) : reader, sinks,
                             source.stamp.size > kFanOutThreaded, ERROR_NOT_ENOUGH_MEMORY, progress,
                             cancelled, errors);
    for (size_t i = 0; i < targets.size(); ++i) {
        if (writerOf[i] == size_t(-1))
            continue;
        TargetWrite &target = writers[writerOf[i]]->target;
        const int own = errors[writerOf[i]];
        if (cancelled && own == 0)
            outcomes[i] = dropTarget(target, outcomeOf(CopyStatus::Cancelled));
        else if (error != 0 || own != 0)
            outcomes[i] =
                dropTarget(target, outcomeOf(CopyStatus::Failed, DWORD(own ? own : error)));
        else
            outcomes[i] = commitTarget(target, source);
        if (outcomes[i].done() && targets[i].hash)
            outcomes[i].hash = hashed->result(-1);
    }
    return outcomes;
}

} // namespace platform::filecopy
