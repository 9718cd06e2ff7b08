#include "operations/OperationList.h"

#include "platform/FileRemoval.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "platform/PlatformError.h"

namespace {

const QString DoCopy = QStringLiteral("DoCopy");
const QString Count = QStringLiteral("Count");

QString fileNameKey(int index)
{
    return QStringLiteral("FileName") + QString::number(index);
}

} // namespace

OperationEntry OperationEntry::of(const QString &path)
{
    QString name = platform::fileName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return OperationEntry{name, path, platform::lastWriteTime(path)};
}

int OperationList::indexOf(const QString &path) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).path == path)
            return i;
    }
    return -1;
}

void OperationList::load()
{
    m_entries.clear();
    if (!platform::fileExists(m_configPath))
        return;
    platform::IniFile ini(m_configPath);
    const int recorded = ini.readInteger(DoCopy, Count, 0);
    // A damaged count cannot make the list read more than the file holds.
    const int readable = std::min(recorded, ini.keyCount(DoCopy));
    for (int i = 0; i < readable; ++i) {
        const QString path = ini.readString(DoCopy, fileNameKey(i));
        if (platform::fileExists(path))
            m_entries.append(OperationEntry::of(path));
    }
    if (m_entries.size() >= recorded)
        return;
    // Without gaps; keys at or beyond the old count are not the list's.
    ini.holdWrites();
    ini.writeInteger(DoCopy, Count, count());
    for (int j = 0; j < count(); ++j)
        ini.writeString(DoCopy, fileNameKey(j), m_entries.at(j).path);
    for (int j = count(); j < readable; ++j)
        ini.deleteKey(DoCopy, fileNameKey(j));
    ini.commit();
}

int OperationList::record(const QString &path, bool *added)
{
    const int found = indexOf(path);
    if (added)
        *added = found < 0;
    if (found >= 0) {
        m_entries[found].modified = platform::lastWriteTime(path);
        return found;
    }
    m_entries.append(OperationEntry::of(path));
    platform::IniFile ini(m_configPath);
    ini.holdWrites();
    ini.writeInteger(DoCopy, Count, count());
    ini.writeString(DoCopy, fileNameKey(count() - 1), path);
    ini.commit();
    return count() - 1;
}

void OperationList::deleteFileOf(int index) const
{
    const platform::SystemResult result = platform::deleteFile(m_entries.at(index).path);
    switch (result.kind) {
    case platform::ErrorKind::NotFound:
    case platform::ErrorKind::NotFolder:
    case platform::ErrorKind::AccessDenied:
        throw platform::PlatformError(result.errorText);
    default:
        break;
    }
}

void OperationList::removeAt(int index)
{
    const int former = count();
    m_entries.removeAt(index);
    rewrite(former);
}

void OperationList::clear()
{
    const int former = count();
    m_entries.clear();
    rewrite(former);
}

void OperationList::rewrite(int formerCount)
{
    platform::IniFile ini(m_configPath);
    ini.holdWrites();
    ini.writeInteger(DoCopy, Count, count());
    for (int j = 0; j < count(); ++j)
        ini.writeString(DoCopy, fileNameKey(j), m_entries.at(j).path);
    for (int j = count(); j < formerCount; ++j)
        ini.deleteKey(DoCopy, fileNameKey(j));
    ini.commit();
}
