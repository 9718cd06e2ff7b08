/*
 * Inserts the number in parentheses before the extension: 2 turns "a.txt" into "a(2).txt".
 */
#include "copy/NumberedName.h"

#include <QString>

platform::NativeName numberedCandidate(const platform::NativeName &name, quint64 n)
{
    if (n == 0)
        return name;
    const QByteArray number = '(' + QByteArray::number(n) + ')';
    return name.inserted(name.extensionStart(), QLatin1StringView(number));
}
