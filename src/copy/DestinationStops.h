#pragma once

#include "platform/Folder.h"
#include "platform/PlatformError.h"

#include <QHash>
#include <QString>
#include <QStringList>

// How far the reason of a failed copy reaches.
enum class FailureReach {
    File,        // the file alone: told with its own message
    Folder,      // the target folder's tree (a folder below a destination refuses this user)
    Destination, // the whole destination (no space, read-only, gone, refusing this user)
};

// What is known of a failed copy, for failureReach.
struct FailureFacts {
    platform::ErrorKind kind = platform::ErrorKind::Other;
    bool destinationGone = false;     // the destination is not the folder first opened
    bool folderRefuses = false;       // the target folder does not let this user write
    bool folderIsDestination = false; // the target folder is the destination itself
};

// Where the failure `facts` reaches. (The facts after the one that decides
// are not looked at, so a caller may leave them unasked.)
FailureReach failureReach(const FailureFacts &facts);

// The destinations of a run by their index in the plan: their identity as
// first opened, and those the run stopped trying, each with the first
// reason and the number of files not copied there.
class DestinationStops {
public:
    // Notes the identity of `destination` the first time it is opened.
    void opened(qsizetype destination, const platform::FileId &id);
    // Whether `folder` is `destination` as first opened.
    bool isDestination(qsizetype destination, const platform::Folder &folder) const;
    // Whether `destination`, at `path`, is not the folder first opened (a
    // drive removed, its mount point left).
    bool gone(qsizetype destination, const QString &path) const;

    // Stops `destination` for `why`; a stopped one keeps its first reason.
    void stop(qsizetype destination, const platform::SystemResult &why);
    bool stopped(qsizetype destination) const { return m_stops.contains(destination); }
    // Counts `files` not copied into the stopped `destination`.
    void notCopied(qsizetype destination, qint64 files = 1);
    // Why the stopped `destination` was stopped, and the files not copied there.
    platform::SystemResult why(qsizetype destination) const
    {
        return m_stops.value(destination).why;
    }
    qint64 filesNotCopied(qsizetype destination) const { return m_stops.value(destination).files; }

    // The message for each stopped destination, in the order of
    // `destinations` (the plan's destination paths).
    QStringList messages(const QStringList &destinations) const;

private:
    struct Stop {
        platform::SystemResult why;
        qint64 files = 0;
    };
    QHash<qsizetype, Stop> m_stops;
    QHash<qsizetype, platform::FileId> m_ids;
};
