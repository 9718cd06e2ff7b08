#pragma once

#include "copy/CopyJob.h"
#include "copy/RunReport.h"

#include <QList>
#include <QString>
#include <QStringList>

// What a run of `plan` that ended with `result` did, for its report and its
// log; the caller sets the times and the operation file.
RunSummary summarizeRun(const CopyPlan &plan, const CopyResult &result);

// The end of a move after its copy: the deletion pass over the rows that
// copied completely, and the rows whose source, or part of it, is still
// there afterwards.
struct MoveEnd {
    QList<bool> IsNoCopyed; // per row, now also true for every row kept
    QStringList kept;       // the sources kept, in row order
    QString refusalText;    // not empty: a file source's deletion was refused; the pass stopped
};
MoveEnd finishMove(const CopyPlan &plan, const QList<bool> &IsNoCopyed, const MoveRecord &record);

// Adds the sources a move kept to `summary`, as not done.
void addKeptSources(RunSummary &summary, const QStringList &kept, const QString &reason = {});
