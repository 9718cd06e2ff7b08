#pragma once

// The system's 8-bit text encoding (the ANSI code page on Windows, UTF-8
// here) as the system's own functions use it; never included outside
// src/platform.
#include <QByteArrayView>
#include <QString>

namespace platform::systemtext {

// `bytes` decoded as the system's functions decode them: a byte that is no
// character of the encoding gives its replacement character ("・" in code
// page 932) rather than vanishing.
QString decoded(QByteArrayView bytes);
// Whether the encoding is UTF-8 itself.
bool isUtf8();
// Whether characters of the encoding take two bytes (code page 932 and the
// other East Asian ones), so that pairs of its bytes can form two-byte
// UTF-8 sequences.
bool isDoubleByte();

} // namespace platform::systemtext
