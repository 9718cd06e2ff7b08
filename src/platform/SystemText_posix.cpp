#include "platform/SystemText_p.h"

#include <QStringDecoder>

namespace platform::systemtext {

// Qt takes the locale's 8-bit encoding to be UTF-8 on every Unix system.
QString decoded(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

bool isUtf8()
{
    return true;
}

bool isDoubleByte()
{
    return false;
}

} // namespace platform::systemtext
