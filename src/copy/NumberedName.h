#pragma once

#include "platform/NativeName.h"

#include <QString>

// The name under which a file is copied without overwriting: the target
// itself while no file of that name exists, else the first free of
// "name(1).ext", "name(2).ext", ... The extension runs from the last dot of
// the file name, so "archive.tar.gz" gives "archive.tar(1).gz" and ".profile"
// gives "(1).profile"; a folder that bears a candidate's name does not count
// as taken.
QString numberedTargetName(const QString &target);

// The candidate with number `n` for `target` (a path).
QString numberedCandidate(const QString &target, quint64 n);
// The candidate with number `n` for the file name `name`; 0 gives the name itself.
platform::NativeName numberedCandidate(const platform::NativeName &name, quint64 n);
