#pragma once

#include "copy/AttributeNotices.h"
#include "copy/DestinationStops.h"
#include "copy/MoveRecord.h"
#include "copy/OverwriteMode.h"
#include "copy/RunLedger.h"
#include "copy/RunReport.h"
#include "platform/FanOutCopy.h"
#include "platform/FileCopy.h"
#include "platform/Folder.h"
#include "platform/PlatformError.h"
#include "platform/NativeName.h"

#include <QList>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class CopyHost;
class VerifyPass;

// A copy or move run as plain data, read once from the settings tab.
struct CopyPlan {
    QStringList rows;         // every source row's path, in list order
    QList<bool> takesPart;    // per row
    QStringList destinations; // the destinations that take part, in list order
    OverwriteMode mode = OverwriteMode::Ask;
    bool move = false; // record what is copied, and make it durable at the end
    // Read every copy back from its device at the end (a move always does).
    bool verify = false;
    // Write the checksum list of the run's copies into each destination.
    bool checksums = false;
};

struct CopyResult {
    QList<bool> IsNoCopyed;                  // per row: not copied completely
    OverwriteMode mode = OverwriteMode::Ask; // after the run
    bool cancelled = false;
    std::optional<platform::PlatformError> error; // the error that ended the run
    MoveRecord moved;                             // for a move: what may be deleted
    // For the report: what was not done, and the run's counts.
    QList<RunItem> notDone;
    qint64 bytes = 0;        // bytes written, over every destination
    qint64 filesDone = 0;    // files × destinations copied
    qint64 filesNotDone = 0; // files × destinations not copied
};

// The target of `source` in `destination`: the destination, a separator and
// the source's own name.
QString targetOf(const QString &source, const QString &destination);

// The number of files that a run of `plan` attempts: files × destinations.
qint64 countRunFiles(const CopyPlan &plan);

// The copy engine: copies every source of a plan into every destination,
// file by file through the overwrite policy, and reports through its host.
//
// Each source file is read once and written into every destination at once:
// small files by a pool of worker threads, several in flight, larger ones by
// one writer thread per destination while this thread reads. The job alone
// owns the plan and the run's state: the workers only move data, and every
// outcome is taken, told and noted on the caller's thread, which also pumps
// events and asks the questions. Every worker is joined before run()
// returns.
class CopyJob {
public:
    CopyJob(const CopyPlan &plan, CopyHost &host);
    ~CopyJob();

    CopyResult run();

    // Copies one file to `Target` under the overwrite mode; false when it
    // was not copied (true also when the run was cancelled during it).
    bool CopyOneFile(const QString &Source, const QString &Target);
    // The progress of the file in hand; false cancels it.
    bool CopyProgress(qint64 TotalFileSize, qint64 TotalBytesTransferred);

    OverwriteMode mode() const { return m_mode; }
    // A file of the source row in hand was not copied.
    bool IsCopyDirectory_Failed = false;

private:
    struct Refusal;
    struct Side;
    struct Node;
    struct Pair;
    struct Ticket;
    class WrittenIds;
    using NodePtr = std::shared_ptr<Node>;

    void copyRow(qsizetype row, CopyResult &result);
    std::optional<platform::PlatformError> openDestinations(qsizetype row,
                                                            std::vector<qsizetype> &live,
                                                            std::vector<platform::Folder> &folders);
    // The overwrite questions of a row, asked before its data flows.
    void askAhead(const QString &source, bool asFile, const std::vector<qsizetype> &live,
                  const std::vector<platform::Folder> &folders);
    void askBelow(qsizetype destination, const platform::Folder &source,
                  const platform::Folder &target, const QString &targetPath,
                  const platform::FileId &treeTarget, const QString &relative);
    struct Asked;
    void askAbout(qsizetype destination, const Asked &source, const platform::Folder &target,
                  const QString &folderPath, const platform::NativeName &name,
                  const QString &relative);
    bool asksAhead() const;

    NodePtr makeNode(const NodePtr &parent, platform::Folder source, const QString &sourcePath,
                     const platform::NativeName &targetName, const QString &relative,
                     MovedFolder *record);
    void openSide(Node &node, const Node &parent, qsizetype side,
                  const platform::NativeName &targetName);
    void walk(const NodePtr &node);
    void release(Node *node);
    void copyFile(const NodePtr &node, const platform::NativeName &name,
                  const platform::NativeName &targetName, platform::EntryKind kind,
                  bool followLink);
    std::optional<Pair> decide(Ticket &ticket, qsizetype side);
    void submit(Ticket ticket);
    void settleFinished(std::vector<platform::FanOutPool::Finished> finished);
    void settle(Ticket &ticket, const std::vector<platform::CopyOutcome> &outcomes);
    bool settlePair(Ticket &ticket, const Pair &pair, const platform::CopyOutcome &outcome);
    bool copied(const platform::CopyOutcome &outcome, Ticket &ticket, qsizetype side);
    void waitForPool(int ms);
    void drainPool();
    void fileDone();

    bool failedAt(const platform::CopyOutcome &outcome, Node &node, qsizetype side);
    void refuse(Node &node, qsizetype side, const platform::SystemResult &why, qint64 files);
    Refusal *refusalAbove(Node &node, qsizetype side);
    void stopDestination(qsizetype destination, const platform::SystemResult &why);
    bool destinationStopped(qsizetype destination) const;
    bool enoughSpace(qint64 bytes);
    void unreadable(Node &node, qsizetype side, const QString &sourcePath,
                    const QString &targetFolder, const platform::SystemResult &why);
    bool refusedPair(const QString &source, const QString &destination, qsizetype index);
    bool makeDurable();
    // The check of the copies: what to read back, noted as they are made,
    // then read back once the run is done.
    void noteForCheck(const platform::CopyOutcome &outcome, const Ticket &ticket, qsizetype side);
    void checkCopies(CopyResult &result);
    void note(RunItem::Kind kind, qsizetype destination, const QString &source,
              const QString &target, const QString &reason = {}, qint64 files = 1);
    void showMessage(const QString &text);

    CopyPlan m_plan;
    CopyHost &m_host;
    OverwriteMode m_mode;
    const OverwriteMode m_startMode;
    qint64 m_previousBytes = 0;
    int m_bytesShares = 1;                 // the targets the file in hand is written to
    RunLedger m_ledger;                    // what the run wrote and replaced
    std::shared_ptr<WrittenIds> m_written; // the run's copies, for the workers
    bool m_keepExisting = false;           // the question was answered No to All
    qsizetype m_row = -1;                  // the row in hand
    bool m_single = false;                 // one file copied by CopyOneFile, outside any run
    // An error that ends the run once what is in flight is through.
    std::optional<platform::PlatformError> m_ending;
    // The overwrite questions answered ahead of the data, by destination
    // and the path below the source: true to replace, false to keep.
    QHash<QString, int> m_answers; // CopyHost::Answer
    // Destinations the run stopped trying (no space, gone, read-only,
    // refused): why, and how many files were not copied there.
    DestinationStops m_stops;
    AttributeNotices m_attributes;    // destinations that refused the copies' attributes
    platform::DurableWrite m_durable; // for a move: the file systems written
    MoveRecord m_moved;
    // What the run did not do, and its counts.
    QList<RunItem> m_notDone;
    qint64 m_bytesDone = 0;
    qint64 m_bytesTotal = 0;
    qint64 m_filesDone = 0;
    // Copies in flight, by their tag, with the places they write (so that
    // two names one file system takes for one are never written at once).
    QHash<quint64, std::shared_ptr<Ticket>> m_inFlight;
    QSet<QString> m_busyPlaces;
    quint64 m_nextTag = 0;
    quint64 m_lastTag = 0;                // the file last started, whose bytes are shown
    std::unique_ptr<VerifyPass> m_verify; // when the run hashes its copies
    // Declared last: its workers stop before what their copies use is gone.
    std::unique_ptr<platform::FanOutPool> m_pool;
};
