#include "platform/SystemText_p.h"

#include <windows.h>

namespace platform::systemtext {

// Qt's decoder keeps a lead byte at the end for a next piece of text and,
// without one, drops it; the system's functions give the code page's
// replacement character, and so does this.
QString decoded(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    const int size = int(bytes.size());
    const int length = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
    QString text(length, Qt::Uninitialized);
    ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, reinterpret_cast<wchar_t *>(text.data()),
                          length);
    return text;
}

bool isUtf8()
{
    return ::GetACP() == CP_UTF8;
}

bool isDoubleByte()
{
    CPINFO info;
    return ::GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 1;
}

} // namespace platform::systemtext
