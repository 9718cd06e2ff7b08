#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class IniFile;
}

// A saved copy operation: the two lists and the three options of the
// settings tab.
struct Operation {
    QStringList CopyFiles;   // sources, in row order
    QStringList PasteFoldas; // destination folders, in list order
    bool CopySelectedFiles = false;
    int OverWriteMode = 0; // -1 none, 0 ask, 1 overwrite, 2 numbered name
    bool PasteSelectedFoldas = false;
    bool ShowExplorer = false;
};

// The operation file: an INI file with the sections below.
namespace OperationFile {

inline const QString CopyFiles = QStringLiteral("CopyFiles");
inline const QString PasteFoldas = QStringLiteral("PasteFoldas");
inline const QString CopySelectedFiles = QStringLiteral("CopySelectedFiles");
inline const QString OverWrite = QStringLiteral("OverWrite");
inline const QString PasteSelectedFoldas = QStringLiteral("PasteSelectedFoldas");
inline const QString ShowExplorer = QStringLiteral("ShowExplorer");
inline const QString Count = QStringLiteral("Count");
inline const QString Value = QStringLiteral("Value");
inline const QString Mode = QStringLiteral("Mode");

// The "Count" entries of a list section, "0" to Count - 1, a missing one
// as an empty text, read no further than listLength allows.
QStringList readList(platform::IniFile &ini, const QString &section);

// How many entries of a numbered list to read, from its recorded `count`:
// none for a count of 0 or less; else up to the highest index whose key
// (`prefix` and the index in decimal) the section holds, plus one, or as
// many as the section has keys, whichever is more, and never past `count`.
// So no entry that is there is passed over, and a huge count from a
// damaged file reads no more than the file has.
int listLength(platform::IniFile &ini, const QString &section, const QString &prefix, int count);

// The overwrite mode kept within the choices: below -1 is -1, above 2 is 2.
int readOverWriteMode(platform::IniFile &ini);

// An older file keeps the overwrite choice as a Boolean "value": true meant
// overwrite (1), false ask (0). Rewrites it as "Mode" and drops "value",
// both in one replace of the file; false when the file has no "value".
// Throws the file's write error.
bool convertOlderOverWrite(platform::IniFile &ini);

// Writes every key of `operation` in the file's order, in one replace of
// the file; other lines, and list keys beyond the new counts, stay.
// Throws the file's write error; the file is then as it was.
void write(platform::IniFile &ini, const Operation &operation);

// The whole operation as the file holds it, without changing the file (an
// older overwrite "value" is read as its mode).
Operation read(const QString &path);

// Whether the file reads as an operation file: it has a "CopyFiles",
// "PasteFoldas" or "OverWrite" section.
bool isOperationFile(const QString &path);

// The path a save writes for the path chosen in its dialog: the extension
// (from the last dot after the last separator) becomes exactly ".ini".
QString savePath(const QString &chosen);

// The first path of `operation` that cannot be kept on a line of the file
// (it holds a line break); empty when all can.
QString unstorablePath(const Operation &operation);

} // namespace OperationFile
