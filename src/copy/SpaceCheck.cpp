/*
 * Collects the room on each destination volume and an upper bound on the sources' bytes, then
 * tells where a run may not fit. mayNotFit() tests that bound alone, while shortfalls() takes a
 * byte count from its caller.
 */
#include "copy/SpaceCheck.h"

#include <algorithm>
#include <limits>

namespace {
// Beyond any volume, and still far from overflowing when added to.
constexpr qint64 Unbounded = std::numeric_limits<qint64>::max() / 4;
} // namespace

void SpaceCheck::addDestination(const QString &path, const platform::FileId &id,
                                const platform::SpaceInfo &space)
{
    if (!id.valid || !space.valid || !space.sized)
        return;
    if (!m_volumes.contains(id.device))
        m_order.append(id.device);
    Volume &volume = m_volumes[id.device];
    volume.destinations.append(path);
    // Replaced, not summed: destinations on one device share the same free space.
    volume.available = space.available;
}

void SpaceCheck::addSource(const platform::FileId &id, const platform::SpaceInfo &space)
{
    if (!newSource(id))
        return;
    m_sourceDevices.insert(id.device);
    // qMin keeps the bound at Unbounded once a source has set it there, whatever size later
    // sources add.
    m_bound =
        space.valid && space.usedBoundsFiles ? qMin(Unbounded, m_bound + space.used) : Unbounded;
}

bool SpaceCheck::mayNotFit(const Volume &volume, qint64 bytes)
{
    // Dividing avoids an overflow with a huge bound. With 100 bytes free and 3 destinations, 33
    // bytes fit and 34 do not, which shortfalls() reports as 34 * 3 - 100 = 2 missing.
    return bytes > 0 && bytes > volume.available / volume.destinations.size();
}

bool SpaceCheck::mayNotFit() const
{
    return std::any_of(m_volumes.cbegin(), m_volumes.cend(),
                       [&](const Volume &volume) { return mayNotFit(volume, m_bound); });
}

QList<SpaceCheck::Shortfall> SpaceCheck::shortfalls(qint64 bytes) const
{
    QList<Shortfall> result;
    for (const quint64 device : m_order) {
        const Volume &volume = m_volumes[device];
        if (mayNotFit(volume, bytes))
            result.append(
                {volume.destinations, bytes * volume.destinations.size() - volume.available});
    }
    return result;
}
