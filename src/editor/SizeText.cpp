#include "editor/SizeText.h"

#include <QLocale>

QString groupedNumber(qint64 value)
{
    const QString separator = QLocale::system().groupSeparator();
    const QString digits = QString::number(value < 0 ? -value : value);
    QString result;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            result += separator;
        result += digits.at(i);
    }
    return value < 0 ? QLatin1Char('-') + result : result;
}

QString byteCountText(qint64 bytes)
{
    return groupedNumber(bytes) + QStringLiteral(" バイト");
}
