/*
 * Reads and writes one operation as INI sections: two numbered lists and four single values.
 * writeList and readList share one layout, "Count" plus the keys "0", "1" and so on, and
 * listLength bounds how far a read goes. write stores a whole operation in one commit; read gets
 * it back without changing the file. An older overwrite "value" is understood by read and
 * rewritten by convertOlderOverWrite.
 */
#include "operations/OperationFile.h"

#include "platform/IniFile.h"

#include <algorithm>

namespace OperationFile {

namespace {

const QString OlderValue = QStringLiteral("value");

// Keys past the new count stay but are not read: saving 2 items over 5 leaves "2" to "4", and a
// Count of 2 ends the read before them.
void writeList(platform::IniFile &ini, const QString &section, const QStringList &items)
{
    ini.writeInteger(section, Count, int(items.size()));
    for (int i = 0; i < items.size(); ++i)
        ini.writeString(section, QString::number(i), items.at(i));
}

bool hasLineBreak(const QString &path)
{
    return path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r'));
}

} // namespace

int listLength(platform::IniFile &ini, const QString &section, const QString &prefix, int count)
{
    if (count <= 0)
        return 0;
    // With a count of 10 and the keys "Count", "0" and "4", highest ends as 4 and the section has
    // 3 keys, so the result is min(10, max(5, 3)) = 5, and "1" to "3" read as empty. "Count"
    // itself fails the number test.
    int highest = -1;
    for (const QString &key : ini.sectionKeys(section)) {
        if (!key.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QStringView digits = QStringView(key).mid(prefix.size());
        bool ok = false;
        const int index = digits.toInt(&ok);
        // Only the key the list reads for that index, as it writes it.
        if (ok && index > highest && index < count && digits == QString::number(index))
            highest = index;
    }
    // Missing keys below the count still count as (empty) entries, as many
    // as the section has keys.
    return std::min(count, std::max(highest + 1, ini.keyCount(section)));
}

QStringList readList(platform::IniFile &ini, const QString &section)
{
    const int count = listLength(ini, section, QString(), ini.readInteger(section, Count, 0));
    QStringList items;
    items.reserve(std::max(count, 0));
    for (int i = 0; i < count; ++i)
        items.append(ini.readString(section, QString::number(i)));
    return items;
}

int readOverWriteMode(platform::IniFile &ini)
{
    // A missing mode is 0; 7 becomes 2 and -5 becomes -1.
    return std::clamp(ini.readInteger(OverWrite, Mode, 0), -1, 2);
}

bool convertOlderOverWrite(platform::IniFile &ini)
{
    if (!ini.valueExists(OverWrite, OlderValue))
        return false;
    const bool overwrite = ini.readBool(OverWrite, OlderValue, false);
    ini.holdWrites();
    ini.writeInteger(OverWrite, Mode, overwrite ? 1 : 0);
    ini.deleteKey(OverWrite, OlderValue);
    ini.commit();
    return true;
}

void write(platform::IniFile &ini, const Operation &operation)
{
    ini.holdWrites();
    writeList(ini, CopyFiles, operation.CopyFiles);
    writeList(ini, PasteFoldas, operation.PasteFoldas);
    ini.writeBool(CopySelectedFiles, Value, operation.CopySelectedFiles);
    ini.writeInteger(OverWrite, Mode, operation.OverWriteMode);
    ini.writeBool(PasteSelectedFoldas, Value, operation.PasteSelectedFoldas);
    ini.writeBool(ShowExplorer, Value, operation.ShowExplorer);
    ini.commit();
}

Operation read(const QString &path)
{
    platform::IniFile ini(path);
    Operation operation;
    operation.CopyFiles = readList(ini, CopyFiles);
    operation.PasteFoldas = readList(ini, PasteFoldas);
    operation.CopySelectedFiles = ini.readBool(CopySelectedFiles, Value, false);
    // A "value" wins over "Mode", the same choice a load makes through convertOlderOverWrite.
    operation.OverWriteMode = ini.valueExists(OverWrite, OlderValue)
                                  ? (ini.readBool(OverWrite, OlderValue, false) ? 1 : 0)
                                  : readOverWriteMode(ini);
    operation.PasteSelectedFoldas = ini.readBool(PasteSelectedFoldas, Value, false);
    operation.ShowExplorer = ini.readBool(ShowExplorer, Value, false);
    return operation;
}

bool isOperationFile(const QString &path)
{
    platform::IniFile ini(path);
    return ini.sectionExists(CopyFiles) || ini.sectionExists(PasteFoldas) ||
           ini.sectionExists(OverWrite);
}

QString savePath(const QString &chosen)
{
    // A dot before the name belongs to a folder: in "C:\a.b\job" the name starts at 7 and the dot
    // is at 4, so ".ini" is appended. Without a separator nameStart is 0, and a missing dot (-1)
    // also lands in the append case.
    const qsizetype nameStart =
        std::max(chosen.lastIndexOf(QLatin1Char('/')), chosen.lastIndexOf(QLatin1Char('\\'))) + 1;
    const qsizetype dot = chosen.lastIndexOf(QLatin1Char('.'));
    const QString ini = QStringLiteral(".ini");
    if (dot < nameStart)
        return chosen + ini;
    // The comparison is case-sensitive, so "job.INI" falls through and becomes "job.ini".
    if (QStringView(chosen).mid(dot) == ini)
        return chosen;
    return chosen.left(dot) + ini;
}

QString unstorablePath(const Operation &operation)
{
    for (const QStringList *list : {&operation.CopyFiles, &operation.PasteFoldas}) {
        const auto it = std::find_if(list->begin(), list->end(), hasLineBreak);
        if (it != list->end())
            return *it;
    }
    // A path returned above holds a line break and so is never empty itself, which keeps this
    // result unambiguous.
    return {};
}

} // namespace OperationFile
