#pragma once

#include "copy/RunReport.h"

#include <QString>
#include <QStringList>

// The words of a run's report, shared by the report window, the command
// line and the log.

// What happened to an item, in the program's words.
QString runItemKindText(RunItem::Kind kind);
// The columns of the report, in order.
QStringList runReportHeader();
// The report as UTF-8-ready text: the header line, then one line per item,
// columns separated by tabs, then the total line.
QString runReportText(const RunSummary &summary);
