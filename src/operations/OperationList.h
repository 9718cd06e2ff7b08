#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

// One recorded operation file as the execute tab lists it.
struct OperationEntry {
    QString name; // the file's name without its folder and extension
    QString path; // as recorded
    QDateTime modified;

    static OperationEntry of(const QString &path);
};

// The operation list: the operation files the user saved, recorded in
// "Config.ini" of the data folder (section "DoCopy", "Count" and
// "FileName<i>"), listed in the file's order. Paths compare as exact text.
//
// Two windows of the program may share the file, so a change never writes
// the list from memory: it takes a lock beside the file ("Config.ini.lock"),
// reads the file afresh, applies only its own change and writes the result,
// and the entries are then refreshed from what the file holds. A change
// that cannot be written throws the file's write error; the entries in
// memory then keep the change.
//
// Entries are listed while their file exists (and, once listed, until the
// next start even when it goes). An entry whose folder cannot be reached
// (a drive or share not mounted) is not listed but stays recorded, and is
// listed again at a start when its folder is back.
class OperationList {
public:
    // How long a change waits for another window's change to end by
    // default; a lock left by a program that ended is taken over.
    static constexpr std::chrono::milliseconds DefaultLockWait{5000};

    explicit OperationList(const QString &configPath = {},
                           std::chrono::milliseconds lockWait = DefaultLockWait)
        : m_configPath(configPath), m_lockWait(lockWait)
    {
    }

    void setConfigPath(const QString &path) { m_configPath = path; }
    QString configPath() const { return m_configPath; }
    const QList<OperationEntry> &entries() const { return m_entries; }
    int count() const { return int(m_entries.size()); }
    int indexOf(const QString &path) const;

    // Lists the recorded files that exist. Entries whose folder exists but
    // whose file is gone are dropped from the file (the entries are listed
    // even when that cannot be written).
    void load();

    // A saved file: a new entry at the end, recorded in the file unless
    // another window recorded it already, or the date of an entry already
    // listed refreshed. Returns the entry's index.
    int record(const QString &path, bool *added = nullptr);

    // Deletes the operation file of entry `index`. A file that does not
    // read as an operation file is kept and false returned. A missing file
    // or folder, or a refused access, throws the system's text; other
    // failures are let pass, as the entry is to go anyway.
    bool deleteFileOf(int index) const;
    // Removes entry `index` from the list and the file.
    void removeAt(int index);
    // Removes every listed entry from the list and the file; entries only
    // the file holds (unreachable ones, another window's new ones) stay.
    void clear();

    // The entries the file records, in its order, "Count" of them (bounded
    // by the keys the section holds); a missing key is an empty path.
    static QStringList recordedPaths(const QString &configPath);

private:
    // Under the lock: reads the recorded paths, lets `edit` change them,
    // writes the result when it differs and refreshes the entries from it.
    void change(const std::function<void(QStringList &)> &edit);

    QString m_configPath;
    std::chrono::milliseconds m_lockWait;
    QList<OperationEntry> m_entries;
};
