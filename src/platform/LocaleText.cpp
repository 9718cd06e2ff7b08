/*
 * Formats dates and numbers for display by the system locale, which is asked for anew on each
 * call.
 */
#include "platform/LocaleText.h"

#include <QLocale>

namespace platform {

QString dateTimeText(const QDateTime &time)
{
    const QLocale locale = QLocale::system();
    const QString date = locale.toString(time.date(), QLocale::ShortFormat);
    if (time.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + locale.toString(time.time(), longTimeFormat());
}

QString groupedNumber(qint64 value)
{
    const QString separator = QLocale::system().groupSeparator();
    const QString digits = QString::number(value < 0 ? -value : value);
    QString result;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes before a digit when the count of digits from it to the end divides by
        // three: 1234567 gets them at i = 1 and 4.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            result += separator;
        result += digits.at(i);
    }
    return value < 0 ? QLatin1Char('-') + result : result;
}

} // namespace platform
