#include "platform/LocaleText.h"

#include <QLocale>

namespace platform {

QString longTimeFormat()
{
    // The user's long time format, as the system keeps it.
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

} // namespace platform
