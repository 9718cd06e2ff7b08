#pragma once

#include <QString>

// Runs the saved operation in `operationFile` as a copy or a move, without
// any window: the same copy job and the same rules for moves as the
// window's run, messages and progress on standard error, the report on
// standard output, every overwrite question answered No. Returns the exit
// status (ExitStatus).
int runOperationFile(const QString &operationFile, bool move, bool verify);
