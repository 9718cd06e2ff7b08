#pragma once

#include <QString>

namespace platform {

// The face of the font the desktop titles its icons with, where the system
// names one (Windows); empty where the desktop's general font stands for it.
QString iconTitleFontFace();

} // namespace platform
