#pragma once
// The data of one source fanned out to several targets: a reader on the
// caller's thread, chunks shared by the targets and freed once the last has
// written them, at most kFanOutInFlight bytes of them in memory. Portable:
// each system gives the chunks of its source and writes its targets.
// Private to the platform layer.

#include "platform/ContentHash.h"
#include "platform/FanOutCopy.h"

#include <memory>
#include <vector>

namespace platform::filecopy {

struct Chunk {
    qint64 offset = 0; // where it belongs in the file
    qint64 size = 0;
    std::unique_ptr<char[]> data;
};
using ChunkPtr = std::shared_ptr<const Chunk>;

// The source's data, read on the caller's thread.
class ChunkSource {
public:
    virtual ~ChunkSource() = default;
    // The next chunk, or none at the end; 0 or the system's code.
    virtual int next(ChunkPtr &chunk) = 0;
    // The bytes a target has of the source once it has written what was
    // read so far and is finished.
    virtual qint64 total() const = 0;
};

// The chunks of another source, hashed as they pass on the reader's
// thread, the holes between them as the zeros they read as: the hash of the
// bytes every target that completes holds.
class HashedSource : public ChunkSource {
public:
    explicit HashedSource(ChunkSource &source) : m_source(source) {}
    int next(ChunkPtr &chunk) override;
    qint64 total() const override { return m_source.total(); }
    // Once every chunk is through: the hash of a copy `length` bytes long
    // (-1: as long as its chunks reach), a hole at its end as zeros.
    ContentHash result(qint64 length);

private:
    ChunkSource &m_source;
    ContentHasher m_hasher;
    qint64 m_hashed = 0; // the bytes of the copy hashed so far
};

// Whether any of `targets` asks for the hash of its data.
bool hashAsked(const std::vector<CopyTarget> &targets);

// One target: its chunks in order, then what it carries besides once its
// data is in. With several writer threads each target's calls come from
// one thread of its own.
class ChunkSink {
public:
    virtual ~ChunkSink() = default;
    virtual int write(const Chunk &chunk) = 0; // 0 or the system's code
    virtual int finish() = 0;                  // 0 or the system's code
};

// Reads `source` once into every sink, finishing each one that wrote it
// all. With `threaded`, one writer thread per sink while this thread reads
// (for a file of more than one chunk), else every chunk written sink after
// sink on this thread. `progress` is called on this thread, summed over the
// sinks (one that failed counts as done in full); answering false cancels
// within one chunk. Returns the source's code, or 0; `errors` gets each
// sink's own (`noThread` where no thread could be started for it).
int fanOut(ChunkSource &source, const std::vector<ChunkSink *> &sinks, bool threaded, int noThread,
           const CopyProgress &progress, bool &cancelled, std::vector<int> &errors);

} // namespace platform::filecopy
