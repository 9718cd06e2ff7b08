#pragma once

#include "copy/CopyJob.h"

#include <QList>
#include <QString>

struct MovePassResult {
    QList<bool> kept;    // per row: something of the source is still there
    QString refusalText; // not empty: the deletion of a file source was refused; the pass stopped
};

// Deletes the sources of the rows that took part and copied completely
// (IsNoCopyed false): exactly the files that `record` shows copied into
// every destination, each only when it is still as it was copied, then the
// folders that became empty, bottom-up. A link is deleted as a link, never
// followed, and no folder's permissions are changed to get in. Whatever is
// left stays, and its row is marked kept.
MovePassResult deleteMovedSources(const CopyPlan &plan, const QList<bool> &IsNoCopyed,
                                  const MoveRecord &record);
