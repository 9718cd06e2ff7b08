#pragma once

#include <QString>
#include <QStringList>

// The messages of copy and move runs.
namespace CopyTexts {

QString sameFolder(const QString &source);
QString destinationInsideSource(const QString &source, const QString &destination);
QString failure(const QString &source, const QString &targetFolder);
// The failure message with the system's reason on a line of its own.
QString failure(const QString &source, const QString &targetFolder, const QString &systemText);
QString overwriteQuestion(const QString &targetFolder, const QString &name);
QString sameNameInRun(const QString &source, const QString &target);
QString notDurable(const QString &destination, const QString &systemText);
QString keptAfterMove(const QStringList &sources);
QString waitingForDisk();
QString verifying();
QString notVerified(const QString &destination, qint64 notEqual, qint64 unreadable);
QString checksumsNotWritten(const QString &destination, const QString &systemText);
QString destinationStopped(const QString &destination, const QString &systemText, qint64 files);
// The files copied into `destination` without their attributes, which its
// file system refused, with the system's reason; `move` tells that their
// sources were kept.
QString attributesNotSet(const QString &destination, const QString &systemText, qint64 files,
                         bool move);
QString folderRefused(const QString &folder, const QString &systemText, qint64 files);
QString rootWithoutName(const QString &source);
QString notEnoughSpace(const QStringList &destinations, qint64 shortfall);

} // namespace CopyTexts
