/*
 * Answers with an empty face name without asking the system.
 */
#include "platform/DesktopFont.h"

namespace platform {

QString iconTitleFontFace()
{
    return {};
}

} // namespace platform
