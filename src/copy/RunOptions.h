#pragma once

#include <QString>

// The choices of the Options menu that every copy and move run takes,
// remembered in Config.ini, section "Options" ("Verify", "Checksums": "1"
// or "0"); the file's other sections stay as they are.
struct RunOptions {
    bool verify = false;    // a copy reads its copies back (a move always does)
    bool checksums = false; // each destination gets a checksum list

    // Missing keys read as off.
    static RunOptions read(const QString &configPath);
    // Throws the file's write error.
    void write(const QString &configPath) const;
};
