/*
 * Condenses a finished run into the summary its report is made from, and ends a move by deleting
 * its sources. addKeptSources appends to a summary that already exists, so it comes after
 * summarizeRun.
 */
#include "copy/RunOutcome.h"

#include "copy/MovePass.h"

RunSummary summarizeRun(const CopyPlan &plan, const CopyResult &result)
{
    RunSummary summary;
    summary.move = plan.move;
    // One flag per row: true, false, true counts as 2 sources.
    summary.sources = int(plan.takesPart.count(true));
    summary.destinations = int(plan.destinations.size());
    summary.destinationPaths = plan.destinations;
    summary.bytes = result.bytes;
    summary.filesDone = result.filesDone;
    summary.filesNotDone = result.filesNotDone;
    summary.cancelled = result.cancelled;
    summary.items = result.notDone;
    return summary;
}

MoveEnd finishMove(const CopyPlan &plan, const QList<bool> &IsNoCopyed, const MoveRecord &record)
{
    const MovePassResult pass = deleteMovedSources(plan, IsNoCopyed, record);
    // Starts from the flags passed in; the loop only turns flags on, so a row already marked stays
    // marked.
    MoveEnd end{IsNoCopyed, {}, pass.refusalText};
    for (qsizetype i = 0; i < pass.kept.size(); ++i) {
        if (pass.kept.at(i)) {
            end.IsNoCopyed[i] = true;
            end.kept.append(plan.rows.at(i));
        }
    }
    return end;
}

void addKeptSources(RunSummary &summary, const QStringList &kept, const QString &reason)
{
    for (const QString &source : kept) {
        // The destination stays -1, so the report lists the item after those of every destination.
        RunItem item;
        item.kind = RunItem::Kind::NotDeleted;
        item.source = source;
        item.reason = reason;
        summary.items.append(item);
    }
}
