#pragma once

#include "platform/ContentHash.h"
#include "platform/Folder.h"
#include "platform/NativeName.h"
#include "platform/SystemResult.h"

#include <QtGlobal>

#include <functional>

namespace platform {

// How a read-back reached the device.
enum class ReadBackMethod {
    None,
    Direct,       // unbuffered reads (O_DIRECT, FILE_FLAG_NO_BUFFERING)
    DroppedCache, // the file's cached pages dropped, then read (a file system refusing Direct)
};

struct ReadBackResult {
    SystemResult error;     // why the file could not be read; ok() otherwise
    bool otherFile = false; // the entry is not the copy it was to be
    bool cancelled = false; // the progress callback answered false
    ContentHash hash;       // of every byte read, when read to its end
    qint64 size = 0;        // the bytes read
    ReadBackMethod method = ReadBackMethod::None;

    bool read() const { return error.ok() && !otherFile && !cancelled; }
};

// Called after every chunk with the bytes it held; false cancels the read.
// Called on the thread that reads.
using ReadBackProgress = std::function<bool(qint64 bytes)>;

// The size of the chunks a read-back reads: a cancel is answered within one.
constexpr qint64 kReadBackChunk = 4 * 1024 * 1024;

// Reads the regular file `name` of `folder` (a link is not followed) from
// its device, not from the system's cache of it, and hashes it: its
// written data is first made durable (unless `writtenOut` tells that its
// file system was written out since it was written), then it is read
// unbuffered where the
// file system allows that, else its cached pages are dropped and it is read
// (and they are dropped again afterwards, so that a read-back does not
// crowd the user's cache). A file system that keeps no cache apart from
// its storage (tmpfs) is read from that storage. When `expected` is valid,
// a file of another identity is not read: otherFile.
ReadBackResult readBack(const Folder &folder, const NativeName &name, const FileId &expected,
                        const ReadBackProgress &progress = {}, bool writtenOut = false);

// Writes out what the file system of `folder` holds back, so that read-backs
// of many files after it find nothing of theirs left to write (one sync of
// the file system instead of one per file, each of which flushes the
// disk's own cache). True when done; where the copies are written through
// (Windows), there is nothing to do.
bool writeOutFileSystem(const Folder &folder);

} // namespace platform
