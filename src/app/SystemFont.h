#pragma once

#include <QString>

// The face of the desktop's user-interface font. Where that face has no
// Japanese glyphs, a Japanese face of the system instead, so that Japanese
// text is never drawn with Chinese glyph forms. At most 31 characters, as the
// platform's face names are.
QString desktopFontFace();

// Gives the application's default font that face, so that the boxes and
// dialogs the program opens draw Japanese with Japanese glyph forms too.
void applyApplicationFace();
