#pragma once
// The part of readRegularFile both systems share; never included outside
// src/platform.

#include "platform/RegularFile.h"

#include <functional>

namespace platform::regularfile {

RegularFileContent judged(RegularFileState state);
RegularFileContent failed(const SystemResult &error);

// Reads up to `size` bytes into `buffer`: how many it read, 0 at the end,
// -1 with the reason in `error`.
using ReadSome = std::function<qint64(char *buffer, qint64 size, SystemResult &error)>;

// The bytes `readSome` gives, for a file whose size was told as `told`:
// TooLarge as soon as more than `limit` come, never reading past limit + 1.
RegularFileContent readUpTo(qint64 told, qint64 limit, const ReadSome &readSome);

} // namespace platform::regularfile
