#pragma once

#include "platform/NativeName.h"

// The names under which a file is copied without overwriting: candidate 0
// is the name itself, then "name(1).ext", "name(2).ext", ... The extension
// runs from the last dot of the name, so "archive.tar.gz" gives
// "archive.tar(1).gz" and ".profile" gives "(1).profile". The first name at
// which no file exists is taken (the file copy decides, as it commits).
platform::NativeName numberedCandidate(const platform::NativeName &name, quint64 n);
