// The copy of a folder tree: files before subfolders at every level, one
// progress step per file.
#include "app/EventPump.h"
#include "app/TFanfileMainForm.h"
#include "copy/CopyEvents.h"
#include "copy/TCopyingForm.h"
#include "platform/FileSystem.h"
#include "platform/FolderListing.h"
#include "platform/PlatformError.h"
#include "ui_TCopyingForm.h"

#include <cerrno>

namespace {

// Creation failures that leave the files of the folder to fail one by one,
// each with its own message; any other (a name too long or refused) ends
// the run.
bool leavesFilesToFail(int error)
{
    return error == EACCES || error == EPERM || error == EROFS || error == EEXIST ||
           error == ENOTDIR || error == ENOSPC || error == EDQUOT;
}

} // namespace

void TFanfileMainForm::CopyDirectory(const QString &Source, const QString &Target)
{
    const bool root = CopyDirectoryDepth == 0;
    ++CopyDirectoryDepth;
    struct Leave {
        int &depth;
        ~Leave() { --depth; }
    } leave{CopyDirectoryDepth};

    // 1. A new folder takes the source folder's permission bits once its
    // content is in: a read-only folder would refuse its own files.
    struct TakeMode {
        QString source, target;
        bool pending = false;
        ~TakeMode()
        {
            if (pending)
                platform::copyFolderMode(source, target);
        }
    } takeMode{Source, Target};
    if (!platform::directoryExists(Target)) {
        const platform::SystemResult created = platform::createFolders(Target);
        if (created.ok())
            takeMode.pending = true;
        else if (!leavesFilesToFail(created.error))
            throw platform::PlatformError::fromErrno(created.error, Target);
    }
    if (root) {
        // The walk must not copy the folder it is writing into when that lies
        // inside the source.
        const platform::FileIdentity id = platform::fileIdentity(Target);
        CopyRootKnown = id.valid;
        CopyRootDevice = id.device;
        CopyRootInode = id.inode;
    }

    // 2.
    const QChar sep = platform::pathSeparator();
    const QString targetFolder = Target.endsWith(sep) ? Target : QString(Target + sep);
    const QString sourceFolder = Source.endsWith(sep) ? Source : QString(Source + sep);

    // 3. Files and subfolders are listed whole before anything is copied.
    const platform::FolderEntries entries = platform::listFolder(Source);

    // 4.
    QProgressBar *bar = CopyingForm->form()->ProgressBar1;
    for (const platform::ListedFile &file : entries.files) {
        if (!CopyEntry(sourceFolder + file.name, targetFolder + file.name, file.link))
            IsCopyDirectory_Failed = true;
        bar->setValue(bar->value() + 1);
        copyEvents().pump();
        if (StopCopy)
            return;
    }

    // 5, 6.
    for (const QString &folder : entries.folders) {
        if (StopCopy)
            return;
        const QString sub = sourceFolder + folder;
        if (CopyRootKnown) {
            const platform::FileIdentity id = platform::fileIdentity(sub);
            if (id.valid && id.device == CopyRootDevice && id.inode == CopyRootInode)
                continue;
        }
        CopyDirectory(sub, targetFolder + folder);
    }
}
