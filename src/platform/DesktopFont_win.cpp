/*
 * Asks Windows for the icon title font and returns its face name, or an empty string when the
 * query fails.
 */
#include "platform/DesktopFont.h"

#include <windows.h>

namespace platform {

QString iconTitleFontFace()
{
    LOGFONTW font{};
    if (!::SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof font, &font, 0))
        return {};
    return QString::fromWCharArray(font.lfFaceName);
}

} // namespace platform
