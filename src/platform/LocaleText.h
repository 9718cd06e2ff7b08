#pragma once

#include <QDateTime>
#include <QString>

namespace platform {

// The date-time text of the user's locale: the short date, then a blank and
// the long time, the time left out when it is exactly midnight.
QString dateTimeText(const QDateTime &time);

// The format of the locale's long time (hours, minutes and seconds), without
// a time zone.
QString longTimeFormat();

// Digits grouped by three with the locale's thousands separator, as byte
// counts are shown ("##,##0").
QString groupedNumber(qint64 value);

} // namespace platform
