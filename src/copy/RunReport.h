#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// One thing a run did not do, for the run's report and its log.
struct RunItem {
    enum class Kind {
        Failed,             // the copy failed (reason: the system's text)
        Refused,            // same folder, inside the source, a root, a folder that refused
        AnsweredNo,         // the overwrite question was answered No
        KeptByNoToAll,      // an existing target kept after No to All
        SameNameInRun,      // a target this run had written kept
        DestinationStopped, // not tried: the destination was stopped (no space, gone, ...)
        NotEqual,           // the copy did not read back equal
        NotChecked,         // the copy was not read back (cancelled, unreadable)
        Cancelled,          // not tried: the run was cancelled
        NotDeleted,         // a move kept the source
    };
    Kind kind = Kind::Failed;
    qsizetype destination = -1; // index into the plan's destinations; -1: none
    QString source;             // the source's path
    QString target;             // the target's path, where there is one
    QString reason;             // the system's text, where there is one
    qint64 files = 1;           // files it stands for (a stopped destination: many)
};

// What a run did, as its report and its log record tell it.
struct RunSummary {
    QDateTime started;
    QDateTime ended;
    bool move = false;
    QString operationFile; // the saved operation it ran, if any
    int sources = 0;
    int destinations = 0;
    QStringList destinationPaths;
    qint64 bytes = 0;        // bytes written, over every destination
    qint64 filesDone = 0;    // files × destinations copied
    qint64 filesNotDone = 0; // files × destinations not copied
    bool cancelled = false;
    QString error; // the text of an error that ended the run, if one did
    QList<RunItem> items;
};
