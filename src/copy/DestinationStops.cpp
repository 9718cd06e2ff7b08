/*
 * Sorts copy failures by how far they reach and keeps, per destination index, the folder identity
 * first opened and the first reason for stopping. The stored identity lets later checks tell the
 * destination from another folder found at the same path. Files are counted only against a
 * destination already stopped, so stop has to come before notCopied. The stops end up as one
 * message each.
 */
#include "copy/DestinationStops.h"

#include "copy/CopyTexts.h"
#include "platform/FileSystem.h"

using platform::ErrorKind;

FailureReach failureReach(const FailureFacts &facts)
{
    if (facts.kind == ErrorKind::NoSpace || facts.kind == ErrorKind::ReadOnlyFileSystem ||
        facts.destinationGone)
        return FailureReach::Destination;
    // A target folder that refuses this user: the destination itself stops
    // the destination; a folder below it only its own tree.
    if (facts.kind == ErrorKind::AccessDenied && facts.folderRefuses)
        return facts.folderIsDestination ? FailureReach::Destination : FailureReach::Folder;
    return FailureReach::File;
}

void DestinationStops::opened(qsizetype destination, const platform::FileId &id)
{
    // A later open must not replace the identity, or gone would compare the path with whatever
    // folder lies there now.
    if (!m_ids.contains(destination))
        m_ids.insert(destination, id);
}

bool DestinationStops::isDestination(qsizetype destination, const platform::Folder &folder) const
{
    const auto known = m_ids.constFind(destination);
    return known != m_ids.cend() && folder.valid() && folder.id() == *known;
}

bool DestinationStops::gone(qsizetype destination, const QString &path) const
{
    const auto known = m_ids.constFind(destination);
    // Without a noted identity the answer is false, so a destination that was never opened does
    // not count as gone.
    return known != m_ids.cend() && !(platform::fileIdOf(path) == *known);
}

void DestinationStops::stop(qsizetype destination, const platform::SystemResult &why)
{
    if (!stopped(destination))
        m_stops.insert(destination, {why, 0});
}

void DestinationStops::notCopied(qsizetype destination, qint64 files)
{
    const auto stop = m_stops.find(destination);
    if (stop != m_stops.end())
        stop->files += files;
}

QStringList DestinationStops::messages(const QStringList &destinations) const
{
    QStringList texts;
    // Walking the list instead of the hash keeps the plan's order; j is the index the stops are
    // stored under.
    for (qsizetype j = 0; j < destinations.size(); ++j) {
        const auto stop = m_stops.constFind(j);
        if (stop != m_stops.cend())
            texts << CopyTexts::destinationStopped(destinations.at(j), stop->why.errorText,
                                                   stop->files);
    }
    return texts;
}
