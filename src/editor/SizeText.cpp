/*
 * Appends the unit to digits the platform layer has grouped.
 */
#include "editor/SizeText.h"

#include "platform/LocaleText.h"

QString byteCountText(qint64 bytes)
{
    return platform::groupedNumber(bytes) + QStringLiteral(" バイト");
}
