#pragma once

#include "platform/FileSystem.h"
#include "platform/Folder.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>

// Whether a run's copies fit on their file systems, as plain numbers: the
// destinations' volumes with the room each has, and the bound that the
// sources' own file systems put on what they hold. Nothing here asks the
// system; the caller gives what it was told.
class SpaceCheck {
public:
    // A file system that copies of the run may not fit on: its destinations
    // in the order given, and the bytes they lack.
    struct Shortfall {
        QStringList destinations;
        qint64 bytes = 0;
    };

    // The destination at `path`, with its identity and the room its file
    // system has. Onto a file system that tells no size there is nothing to
    // check.
    void addDestination(const QString &path, const platform::FileId &id,
                        const platform::SpaceInfo &space);
    // A source with its identity and its file system's figures: each file
    // system counts once; where its bytes in use do not bound its files, or
    // it tells nothing, the sources are unbounded.
    void addSource(const platform::FileId &id, const platform::SpaceInfo &space);
    // Whether a source of identity `id` brings a file system not yet added
    // (only then need its figures be asked for).
    bool newSource(const platform::FileId &id) const
    {
        return id.valid && !m_sourceDevices.contains(id.device);
    }

    // Whether the sources might need more than some volume holds, so that
    // their bytes have to be counted.
    bool mayNotFit() const;
    // The volumes on which every destination taking `bytes` does not fit.
    QList<Shortfall> shortfalls(qint64 bytes) const;

private:
    struct Volume {
        QStringList destinations;
        qint64 available = 0;
    };
    static bool mayNotFit(const Volume &volume, qint64 bytes);

    QList<quint64> m_order; // the devices of the destinations, as first seen
    QHash<quint64, Volume> m_volumes;
    QSet<quint64> m_sourceDevices;
    qint64 m_bound = 0;
};
