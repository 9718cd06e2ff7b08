#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// One recorded operation file as the execute tab lists it.
struct OperationEntry {
    QString name; // the file's name without its folder and extension
    QString path; // as recorded
    QDateTime modified;

    static OperationEntry of(const QString &path);
};

// The operation list: the operation files the user saved, recorded in
// "Config.ini" of the data folder (section "DoCopy", "Count" and
// "FileName<i>"), entry i being row i of the execute tab. Paths compare as
// exact text. Each change writes the file at once; a write that fails
// throws the file's write error, and the entries in memory stay changed.
class OperationList {
public:
    explicit OperationList(const QString &configPath = {}) : m_configPath(configPath) {}

    void setConfigPath(const QString &path) { m_configPath = path; }
    QString configPath() const { return m_configPath; }
    const QList<OperationEntry> &entries() const { return m_entries; }
    int count() const { return int(m_entries.size()); }
    int indexOf(const QString &path) const;

    // Reads the recorded files that still exist. When some are gone, the
    // file is rewritten without gaps (the entries are kept when that fails).
    void load();

    // A saved file: a new entry at the end, recorded in the file, or the
    // date of an entry already there refreshed. Returns the entry's index.
    int record(const QString &path, bool *added = nullptr);

    // Deletes the operation file of entry `index`. A missing file or folder,
    // or a refused access, throws the system's text; other failures are let
    // pass, as the entry is to go anyway.
    void deleteFileOf(int index) const;
    // Removes entry `index` and rewrites the file.
    void removeAt(int index);
    // Removes every entry and rewrites the file with none.
    void clear();

private:
    void rewrite(int formerCount);

    QString m_configPath;
    QList<OperationEntry> m_entries;
};
