#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <memory>

namespace platform {

// The XXH3 128-bit hash of a file's data, as xxHash's tools give it.
struct ContentHash {
    quint64 high = 0;
    quint64 low = 0;
    bool valid = false; // taken

    bool operator==(const ContentHash &other) const
    {
        return valid && other.valid && high == other.high && low == other.low;
    }
    bool operator!=(const ContentHash &other) const { return !(*this == other); }
    // 32 lower-case hexadecimal digits, as xxh128sum writes them.
    QByteArray toHex() const;
};

// Hashes data given piece by piece.
class ContentHasher {
public:
    ContentHasher();
    ~ContentHasher();
    ContentHasher(const ContentHasher &) = delete;
    ContentHasher &operator=(const ContentHasher &) = delete;

    void add(const void *data, qint64 size);
    // `size` zero bytes: a hole of a sparse file, which reads as zeros.
    void addZeros(qint64 size);
    // The hash of every byte added so far.
    ContentHash result() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace platform
