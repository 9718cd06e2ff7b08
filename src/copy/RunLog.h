#pragma once

#include "copy/RunReport.h"

#include <QString>

// Appends the record of one run to the log of runs; never blocks or fails
// the run (a log that cannot be written is passed over). The record is
// written by a thread of the log's own, in the order of the calls.
void appendRunLog(const RunSummary &summary);

// Waits at most `timeoutMs` for the records appended so far to be written
// (or given up); false when some are still pending. For a program about to
// end, which should not lose its last record to a slow disk, nor hang on it.
bool waitForRunLog(int timeoutMs);

// The log's path: runs.log in the platform's state folder; empty when there
// is no such folder.
QString runLogPath();

// One run's record as the log keeps it, ending with an empty line.
QString runLogRecord(const RunSummary &summary);

// The log is cut back to its newest records of at most KeepBytes, at a
// record's start, once it grows past MaxBytes.
namespace RunLogLimits {
constexpr qint64 MaxBytes = 4 * 1024 * 1024;
constexpr qint64 KeepBytes = 2 * 1024 * 1024;
// Items a record lists; the rest are counted in one line.
constexpr qsizetype Items = 1000;
} // namespace RunLogLimits
