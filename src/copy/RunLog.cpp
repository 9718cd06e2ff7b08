#include "copy/RunLog.h"

void appendRunLog(const RunSummary &summary)
{
    Q_UNUSED(summary);
}
