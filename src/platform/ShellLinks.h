#pragma once

#include "platform/SystemResult.h"

#include <QString>
#include <QStringList>

namespace platform {

// Shortcuts to folders in the file manager's special folders. A shortcut
// file names its target folder and a working directory (the target's parent
// with a trailing separator). Here a shortcut is a desktop entry that sends
// the selected files to its folder; where the file manager reads shell link
// files, one of those.

// The path of the user's Send To folder, created with its parents when
// missing; an empty string, with the reason in `error`, when there is none.
// Here it is the one the file manager Thunar lists: $XDG_DATA_HOME/Thunar/sendto
// (~/.local/share/Thunar/sendto by default).
QString sendToFolder(SystemResult *error = nullptr);

// The ending of a shortcut file's name (".desktop" here).
QString shortcutExtension();

// The path of the shortcut to `Target` named `Name` in `Folder`: Name plus
// the extension, or, for an empty Name, the last component of Target (empty
// for the root) followed by "へのショートカット" and the extension.
QString shortcutPath(const QString &Target, const QString &Folder, const QString &Name);

// Writes the shortcut to the folder `Target` into `Folder` under the name
// shortcutPath gives, replacing a file of that name. True when it was written;
// false, with nothing written, for a Name that isShortcutName refuses.
// Where the system cannot make a shortcut at all, this and GetShortcutTarget
// throw a PlatformError with the system's text.
bool CreateShortcut(const QString &Target, const QString &Folder, const QString &Name);

// The target folder of the shortcut file `LinkFile`; empty when the file
// cannot be read or names no target.
QString GetShortcutTarget(const QString &LinkFile);

// Whether `Name` names a file in the folder itself: no path separator, and
// neither "." nor "..".
bool isShortcutName(const QString &Name);

// `Name`, or, when a file of that name is there and is not a shortcut to
// `Target`, the first of "Name (2)", "Name (3)", ... that is free or is one
// (for an empty Name, the name shortcutPath gives followed by " (2)"...).
QString freeShortcutName(const QString &Target, const QString &Folder, const QString &Name);

// The first shortcut file of `Folder` itself (not its subfolders), in the
// order the folder lists them, whose target is `Target`: the same folder
// when both exist, else the same text (on Windows with the letters A to Z
// and a to z taken as equal); empty when none is. A folder that cannot be
// listed finds nothing and says why in `error`.
QString FindShortcut(const QString &Target, const QString &Folder, SystemResult *error = nullptr);

// Deletes the shortcut FindShortcut finds; false when there is none or it
// cannot be deleted.
bool DeleteShortcut(const QString &Target, const QString &Folder);

// The shortcut files of `Folder` itself, full paths, in listing order.
QStringList shortcutFiles(const QString &Folder, SystemResult *error = nullptr);

} // namespace platform
