#include "copy/RunReportText.h"

QString runItemKindText(RunItem::Kind kind)
{
    return QString::number(int(kind));
}

QStringList runReportHeader()
{
    return {};
}

QString runReportText(const RunSummary &summary)
{
    Q_UNUSED(summary);
    return {};
}
