#pragma once

#include <QString>

#include <chrono>
#include <functional>

namespace platform {

// A folder sum stops as soon as it reaches this many bytes (decimal, not 2^31).
inline constexpr qint64 FolderSizeCap = 2'000'000'000;

// How often, at most, a folder walk calls its keep-alive callback.
inline constexpr std::chrono::milliseconds KeepAliveInterval{20};

struct FolderSize {
    qint64 bytes = 0;
    bool capped = false;    // a folder sum stopped at the cap: bytes is a lower bound
    bool cancelled = false; // the keep-alive callback asked to stop: bytes means nothing
};

// Called now and then while a folder is walked; returning false cancels the walk.
using KeepAlive = std::function<bool()>;

// The size of `path` as the size column shows it:
// - a file (links followed): its own size, never capped, without calling `keepAlive`;
// - a folder (links followed): the apparent sizes of the regular files at every depth
//   below it. Links inside are not followed and count nothing; folders and files that
//   cannot be read are left out. Summing stops once the sum reaches FolderSizeCap, and
//   the result is then the sum at that moment, marked capped;
// - anything else, a missing path included: 0.
// While walking, `keepAlive` is called after an entry whenever `interval` has passed
// since the last call (after every entry for an interval of 0).
FolderSize folderSize(const QString &path, const KeepAlive &keepAlive = {},
                      std::chrono::milliseconds interval = KeepAliveInterval);

} // namespace platform
