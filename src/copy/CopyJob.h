#pragma once

#include "copy/DestinationStops.h"
#include "copy/MoveRecord.h"
#include "copy/OverwriteMode.h"
#include "copy/RunLedger.h"
#include "copy/RunReport.h"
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

class CopyHost;

// A copy or move run as plain data, read once from the settings tab.
struct CopyPlan {
    QStringList rows;         // every source row's path, in list order
    QList<bool> takesPart;    // per row
    QStringList destinations; // the destinations that take part, in list order
    OverwriteMode mode = OverwriteMode::Ask;
    bool move = false; // record what is copied, and make it durable at the end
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
    // A file of the folder tree in hand was not copied.
    bool IsCopyDirectory_Failed = false;

private:
    struct Place; // an entry of an open folder with its path for messages
    bool copyOne(const Place &source, platform::EntryKind kind, bool followLink,
                 const Place &target, MovedFolder *record);
    bool copied(const platform::CopyOutcome &outcome, const Place &source, const Place &target,
                MovedFolder *record);
    bool failedAt(const platform::CopyOutcome &outcome, const Place &target);
    void stopDestination(const platform::SystemResult &why);
    bool destinationStopped() const;
    bool enoughSpace();
    void copyFolder(const platform::Folder &source, const QString &sourcePath,
                    const platform::Folder &targetParent, const platform::NativeName &targetName,
                    const QString &targetPath, MovedFolder *record);
    void copyFolderContent(const platform::Folder &source, const QString &sourcePath,
                           const platform::Folder &targetParent,
                           const platform::NativeName &targetName, const QString &targetPath,
                           MovedFolder *record);
    void unreadable(const QString &sourcePath, const QString &targetFolder,
                    const platform::SystemResult &why);
    void refuseFolder(const QString &targetPath, const platform::SystemResult &why);
    void tellRefusal(const QString &targetPath);
    platform::Folder openDestination(const QString &destination);
    bool refusedPair(const QString &source, const QString &destination);
    // The folder tree of `row`'s source into `destination`, under the
    // source's own name; sets IsCopyDirectory_Failed when anything of it
    // was not copied.
    void CopyDirectory(const QString &source, const platform::Folder &destination,
                       const QString &destinationPath, qsizetype row);
    bool makeDurable();

    CopyPlan m_plan;
    CopyHost &m_host;
    OverwriteMode m_mode;
    const OverwriteMode m_startMode;
    qint64 m_previousBytes = 0;
    // The top target folder of the tree in hand, which the walk never enters.
    platform::FileId m_treeTarget;
    RunLedger m_ledger;           // what the run wrote and replaced
    bool m_keepExisting = false;  // the question was answered No to All
    qsizetype m_row = -1;         // the row in hand
    qsizetype m_destination = -1; // the destination in hand
    // Destinations the run stopped trying (no space, gone, read-only,
    // refused): why, and how many files were not copied there.
    DestinationStops m_stops;
    // A target folder below a destination that refuses this user: its tree
    // is not tried; told, with how many files it did not get, once the walk
    // leaves it.
    struct Refusal {
        QString folder;
        platform::SystemResult why;
        qint64 files = 0;
    };
    std::optional<Refusal> m_refusal;
    platform::DurableWrite m_durable; // for a move: the file systems written
    MoveRecord m_moved;
};
