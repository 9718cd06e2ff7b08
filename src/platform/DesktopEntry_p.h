#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The parts of the freedesktop.org Desktop Entry format that the shortcuts
// need: values written so that no character of a path can end a line, start
// a key or change the command, and the command line read back.
namespace platform::desktop {

// A value of type string: backslash, line feed, tab and carriage return
// escaped, and blanks at either end written as \s so that no reader trims
// them.
QString escapeValue(const QString &value);
// The inverse of escapeValue.
QString unescapeValue(const QString &value);

// One argument of an Exec value, before escapeValue: in double quotes, with
// the characters the quoting reserves (" ` $ \) escaped, and "%" doubled so
// that it is never a field code.
QString execArgument(const QString &argument);

// The arguments of an unescaped Exec value, "%%" turned back into "%"; field
// codes such as %F stay as they are. Empty when the quoting is broken.
QStringList execArguments(const QString &exec);

// The value of `key` in the group [Desktop Entry] of `content`, unescaped;
// empty when the group or the key is missing.
QString entryValue(const QByteArray &content, const QString &key);

} // namespace platform::desktop
