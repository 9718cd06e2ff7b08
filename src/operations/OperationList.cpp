#include "operations/OperationList.h"

#include "operations/OperationFile.h"
#include "platform/FileRemoval.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "platform/PlatformError.h"

#include <QLockFile>
#include <QSet>

namespace {

const QString DoCopy = QStringLiteral("DoCopy");
const QString Count = QStringLiteral("Count");

QString fileNameKey(int index)
{
    return QStringLiteral("FileName") + QString::number(index);
}

// Gone for good: the folder is there and the file is not. A folder that
// cannot be reached says nothing about its files.
bool isGone(const QString &path)
{
    return path.isEmpty() ||
           (!platform::fileExists(path) && platform::directoryExists(platform::parentFolder(path)));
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

namespace {

// "Count" entries, as far as OperationFile::listLength reads a list.
// `count` gets "Count"; `exact` whether every entry's bytes decoded.
QStringList readPaths(platform::IniFile &ini, int *count = nullptr, bool *exact = nullptr)
{
    const int recorded = ini.readInteger(DoCopy, Count, 0);
    if (count)
        *count = recorded;
    const int readable =
        OperationFile::listLength(ini, DoCopy, QStringLiteral("FileName"), recorded);
    QStringList paths;
    paths.reserve(std::max(readable, 0));
    for (int i = 0; i < readable; ++i) {
        paths.append(ini.readString(DoCopy, fileNameKey(i)));
        if (exact && !ini.decodesExactly(DoCopy, fileNameKey(i)))
            *exact = false;
    }
    return paths;
}

} // namespace

QStringList OperationList::recordedPaths(const QString &configPath)
{
    platform::IniFile ini(configPath);
    return readPaths(ini);
}

void OperationList::change(const std::function<void(QStringList &)> &edit)
{
    QLockFile lock(m_configPath + QStringLiteral(".lock"));
    if (!lock.tryLock(int(m_lockWait.count())))
        throw platform::PlatformError(QStringLiteral("%1 に書き込めません").arg(m_configPath));

    platform::IniFile ini(m_configPath);
    int recordedCount = 0;
    QStringList paths = readPaths(ini, &recordedCount);
    const int readable = int(paths.size());
    const QStringList before = paths;
    edit(paths);

    if (paths != before || recordedCount != readable) {
        // Keys at or beyond the old count are not the list's.
        ini.holdWrites();
        ini.writeInteger(DoCopy, Count, int(paths.size()));
        for (int j = 0; j < paths.size(); ++j) {
            if (j >= before.size() || before.at(j) != paths.at(j))
                ini.writeString(DoCopy, fileNameKey(j), paths.at(j));
        }
        for (int j = int(paths.size()); j < readable; ++j)
            ini.deleteKey(DoCopy, fileNameKey(j));
        ini.commit();
    }

    // What the file now holds, as far as this list shows it: what it listed
    // already, and new entries whose file exists.
    QList<OperationEntry> entries;
    for (const QString &path : std::as_const(paths)) {
        if (indexOf(path) >= 0 || platform::fileExists(path))
            entries.append(OperationEntry::of(path));
    }
    m_entries = entries;
}

void OperationList::load()
{
    m_entries.clear();
    if (!platform::fileExists(m_configPath))
        return;
    // Reading needs no lock; only a compaction does, and it reads again.
    int count = 0;
    bool exact = true;
    QStringList paths;
    {
        platform::IniFile ini(m_configPath);
        paths = readPaths(ini, &count, &exact);
    }
    // A count beyond the entries there is compacted too.
    bool anyGone = paths.size() < count;
    for (const QString &path : paths) {
        if (platform::fileExists(path))
            m_entries.append(OperationEntry::of(path));
        else
            anyGone = anyGone || isGone(path);
    }
    // A name with a byte that no text holds names no file the program can
    // find, and rewriting the list would lose the byte: such a file is left
    // as it is.
    if (anyGone && exact)
        change([](QStringList &recorded) { recorded.removeIf(isGone); });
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
    change([&path](QStringList &recorded) {
        if (!recorded.contains(path))
            recorded.append(path);
    });
    return indexOf(path);
}

bool OperationList::deleteFileOf(int index) const
{
    const QString &path = m_entries.at(index).path;
    // Only a file that reads as an operation file is the list's to delete;
    // a missing one is left to the deletion to report.
    if (platform::fileExists(path) && !OperationFile::isOperationFile(path))
        return false;
    const platform::SystemResult result = platform::deleteFile(path);
    switch (result.kind) {
    case platform::ErrorKind::NotFound:
    case platform::ErrorKind::NotFolder:
    case platform::ErrorKind::AccessDenied:
        throw platform::PlatformError(result);
    default:
        break;
    }
    return true;
}

void OperationList::removeAt(int index)
{
    const QString path = m_entries.at(index).path;
    m_entries.removeAt(index);
    change([&path](QStringList &recorded) { recorded.removeAll(path); });
}

void OperationList::clear()
{
    QSet<QString> listed;
    for (const OperationEntry &entry : std::as_const(m_entries))
        listed.insert(entry.path);
    m_entries.clear();
    change([&listed](QStringList &recorded) {
        recorded.removeIf([&listed](const QString &path) { return listed.contains(path); });
    });
}
