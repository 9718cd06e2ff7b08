#pragma once

#include <QString>

// The help text of the program in `programFolder`: ReadMe.txt beside the
// program file. An installed program (in bin/) keeps it in its data folder
// (share/fanfile/) instead, where it is taken from when none lies beside it.
QString helpFilePath(const QString &programFolder);

// The message when nothing on the system can open the help text at `path`.
QString helpNotOpenedText(const QString &path);
