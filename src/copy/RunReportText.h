#pragma once

#include "copy/RunReport.h"

#include <QList>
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

// The pieces of that text, for those that show it otherwise.

// A destination of the run by its index, as the report names it; items of
// no destination go under "その他".
QString runDestinationText(const RunSummary &summary, qsizetype destination);
// The items, grouped by destination in the run's order (items of no
// destination last), each group in the order the run found them.
QList<RunItem> runItemsByDestination(const RunSummary &summary);
// An item's columns, as runReportHeader() names them.
QStringList runItemColumns(const RunSummary &summary, const RunItem &item);
// The total line's words: files done, bytes, files not done, a cancel.
QString runTotalText(const RunSummary &summary);
// A text as one field of a tab-separated line: a tab, a carriage return or
// a line feed in it (a name may hold them) written as \t, \r and \n.
QString runReportField(const QString &text);
