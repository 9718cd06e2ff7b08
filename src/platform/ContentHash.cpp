/*
 * Feeds data through one streaming XXH3 state, so the hash depends on the bytes and their order,
 * not on how they were split into calls.
 */
#include "platform/ContentHash.h"

#include <xxhash.h>

#include <new>

namespace platform {

QByteArray ContentHash::toHex() const
{
    XXH128_hash_t hash;
    hash.high64 = high;
    hash.low64 = low;
    XXH128_canonical_t canonical;
    // The canonical form is big-endian with the high half first, so the digits are the same on
    // every machine.
    XXH128_canonicalFromHash(&canonical, hash);
    return QByteArray(reinterpret_cast<const char *>(canonical.digest), sizeof canonical.digest)
        .toHex();
}

struct ContentHasher::State {
    XXH3_state_t *xxh = nullptr;
};

ContentHasher::ContentHasher() : m_state(std::make_unique<State>())
{
    m_state->xxh = XXH3_createState();
    if (!m_state->xxh)
        throw std::bad_alloc();
    XXH3_128bits_reset(m_state->xxh);
}

ContentHasher::~ContentHasher()
{
    XXH3_freeState(m_state->xxh);
}

void ContentHasher::add(const void *data, qint64 size)
{
    if (size > 0)
        XXH3_128bits_update(m_state->xxh, data, size_t(size));
}

void ContentHasher::addZeros(qint64 size)
{
    static const char zeros[64 * 1024] = {};
    // For example, 150000 zeros go in as 65536, 65536 and 18928.
    while (size > 0) {
        const qint64 n = qMin<qint64>(size, qint64(sizeof zeros));
        XXH3_128bits_update(m_state->xxh, zeros, size_t(n));
        size -= n;
    }
}

ContentHash ContentHasher::result() const
{
    // Taking the digest leaves the state as it is, so more data can follow.
    const XXH128_hash_t hash = XXH3_128bits_digest(m_state->xxh);
    return {hash.high64, hash.low64, true};
}

} // namespace platform
