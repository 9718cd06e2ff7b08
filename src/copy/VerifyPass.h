#pragma once

#include "copy/RunReport.h"
#include "platform/ContentHash.h"
#include "platform/Folder.h"
#include "platform/NativeName.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CopyHost;
class MovedFolder;

// The check of a run's copies: every copy read back from its device and its
// hash compared with the hash taken while its source was read. Read-backs
// of different destinations run at once, one thread each, as their copies
// were written, the copies of one destination one after another; the
// caller's thread polls them. Widget-free.
class VerifyPass {
public:
    // One copy the run wrote.
    struct Copy {
        qsizetype destination = -1; // index into the run's destinations
        qsizetype row = -1;         // the source row it belongs to
        QString sourcePath;
        QString folderPath; // the copy's folder, for messages
        // The copy's folder held open (see add), else opened by its path.
        std::shared_ptr<const platform::Folder> folder;
        platform::NativeName name; // the copy's name there
        QString relative;          // the copy's path below its destination, with "/"
        // The relative path as the destination's file system compares
        // names: a later copy to the same place replaced this one.
        QString place;
        platform::FileId target; // the copy's identity, when known
        platform::ContentHash hash;
        qint64 size = 0;
        // For a move: the record of the source, kept when the copy is not proven.
        MovedFolder *record = nullptr;
        platform::NativeName sourceName;
    };
    enum class Verdict {
        NotChecked, // not read back (cancelled)
        Equal,
        NotEqual,
        Unreadable, // could not be read back, or is not the copy any more
    };
    struct Checked {
        Verdict verdict = Verdict::NotChecked;
        QString reason;       // the system's text, for Unreadable
        bool removed = false; // a copy that was not equal, removed
    };

    VerifyPass();
    ~VerifyPass();
    VerifyPass(const VerifyPass &) = delete;
    VerifyPass &operator=(const VerifyPass &) = delete;

    // Notes a copy written into `folder`. The folder is held open for the
    // check (the walk closes its own), up to a bound on the folders held;
    // beyond it, copies are found by their folder's path again.
    void add(Copy copy, const platform::Folder &folder);
    bool empty() const { return m_copies.empty(); }
    const std::vector<Copy> &copies() const { return m_copies; }
    qint64 bytes() const { return m_bytes; }

    // Starts reading back; wait() polls, cancel() stops every read within
    // one chunk, and the copies not read then stay NotChecked.
    void start();
    // Waits at most `ms` milliseconds; true once every read-back ended.
    bool wait(int ms);
    void cancel();
    qint64 bytesRead() const;
    // Once wait() returned true: one result per copy, in the order added.
    const std::vector<Checked> &results() const;

    // The whole check through `host`: its label, the bytes read back (the
    // bar's second pass), Cancel. False when it was cancelled.
    bool run(CopyHost &host);

    // What the check found: the rows of copies not proven equal are not
    // copied (IsNoCopyed), a move keeps their sources, a copy that read
    // back other bytes is removed (the source is kept in every case, so the
    // damaged copy holds nothing the user lacks, and under any name it
    // could later be taken for a good one), and the report's item of each
    // copy not proven is returned. One message per destination with copies that
    // were not equal or not readable. With `checksums`, each destination
    // gets its checksum list.
    // A destination the run stopped has had its message: copies there that
    // cannot be read back (it is gone) are not told again.
    QList<RunItem> apply(QList<bool> &IsNoCopyed, CopyHost &host, const QStringList &destinations,
                         const QList<bool> &stopped, bool checksums);

private:
    struct State;
    std::vector<Copy> m_copies;
    qint64 m_bytes = 0;
    QHash<platform::FileId, std::shared_ptr<const platform::Folder>> m_folders;
    QHash<QPair<qsizetype, QString>, size_t> m_places; // the last copy to each place
    std::vector<bool> m_superseded;                    // per copy: replaced by a later one
    std::shared_ptr<State> m_state;
};

// The name of the checksum list a run writes into each destination.
QString checksumListName();

// The path of `path`, which lies below `destination`, as the checksum list
// of that destination names it: relative, with "/" between its names.
QString checksumPath(const QString &destination, const QString &path);

// The checksum list of `copies` (those of one destination whose `written`
// entry is true) in the form xxh128sum -c reads: the hash, two blanks, the
// path below the destination, one line each, UTF-8.
QByteArray checksumList(const std::vector<VerifyPass::Copy> &copies,
                        const std::vector<bool> &listed);
