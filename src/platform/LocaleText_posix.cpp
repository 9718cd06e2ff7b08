#include "platform/LocaleText.h"

#include <QLocale>

namespace platform {

QString longTimeFormat()
{
    // The locales of this system spell the units out in the long time of
    // some languages ("16時01分11秒" in Japanese), too wide for the date
    // columns. The long time here is the short time with the seconds after
    // the minutes, as the home platform's long time reads ("16:01:11").
    const QLocale locale = QLocale::system();
    QString format = locale.timeFormat(QLocale::ShortFormat);
    const qsizetype minutes = format.indexOf(QLatin1Char('m'));
    if (format.contains(QLatin1Char('s')) || minutes < 0) {
        format = locale.timeFormat(QLocale::LongFormat);
        format.remove(QLatin1Char('t'));
        return format.trimmed();
    }
    qsizetype end = minutes;
    while (end < format.size() && format.at(end) == QLatin1Char('m'))
        ++end;
    const QChar before = minutes > 0 ? format.at(minutes - 1) : QLatin1Char(':');
    const QChar separator = before.isLetter() ? QLatin1Char(':') : before;
    format.insert(end, separator + QStringLiteral("ss"));
    return format;
}

} // namespace platform
