#pragma once

#include "platform/SystemResult.h"

#include <QByteArray>
#include <QString>

namespace platform {

// What reading a small file by name found.
enum class RegularFileState {
    Read,       // a regular file of at most the limit; its bytes were read
    NotRegular, // a FIFO, a device or a socket: not read
    TooLarge,   // more bytes than the limit
    Failed,     // could not be opened or read (gone, denied, a folder)
};

struct RegularFileContent {
    RegularFileState state = RegularFileState::Failed;
    QByteArray data;    // the file's bytes when Read
    SystemResult error; // why, when Failed
};

// Reads the file at `path` (links followed) whole when it is a regular file
// of at most `limit` bytes. The open never waits (a FIFO without a writer,
// a device), anything but a regular file is refused before a byte is read,
// and no more than limit + 1 bytes are ever read, so that a file that grows
// while it is read is refused too. With `readData` false the file is only
// opened and judged by its type and size.
RegularFileContent readRegularFile(const QString &path, qint64 limit, bool readData = true);

} // namespace platform
