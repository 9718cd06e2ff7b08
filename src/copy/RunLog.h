#pragma once

#include "copy/RunReport.h"

// Appends the record of one run to the log of runs; never blocks or fails
// the run (a log that cannot be written is passed over).
void appendRunLog(const RunSummary &summary);
