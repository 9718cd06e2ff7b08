#pragma once

#include <QString>

// A byte count as the size column shows it: digits grouped by three with the
// locale's thousands separator, then " バイト" ("##,##0 バイト").
QString byteCountText(qint64 bytes);
