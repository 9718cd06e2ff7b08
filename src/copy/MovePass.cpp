/*
 * Deletes the sources of a move, guided by the record of what was copied. Each row that qualifies
 * is split into a parent folder and an entry name, then handled as a link, a folder or a file.
 * Folders are walked side by side with their record, and a file goes only when record and current
 * stamp agree. Leftovers mark the row kept, while a refused deletion of a link or file row ends
 * the pass at once.
 */
#include "copy/MovePass.h"

#include "platform/FileSystem.h"
#include "platform/Folder.h"

using platform::EntryKind;
using platform::Folder;
using platform::NativeName;

namespace {

// A null `file`, where nothing was recorded under the name, gives false. With 3 destinations and
// copies at 2 the file stays, because one destination lacks it.
bool copiedAsItIs(const MovedFile *file, const platform::FileStamp &now, int destinations)
{
    return file && !file->changed && !file->kept && file->copies >= destinations &&
           file->stamp.unchangedAt(now);
}

// Deletes what `record` holds of `folder`; true when nothing is left in it.
bool prune(const Folder &folder, const MovedFolder &record, const MoveRecord &run)
{
    const int destinations = run.destinations;
    // Once false it stays false, but the loop goes on, so one entry that stays does not hold back
    // its siblings.
    bool empty = true;
    for (const platform::FolderEntry &entry : folder.list()) {
        if (entry.kind == EntryKind::Folder) {
            const MovedFolder *sub = record.findFolder(entry.name);
            const Folder child = sub ? folder.openChild(entry.name, false) : Folder();
            // The order matters: prune empties the child before its removal is tried, and
            // keepsFolder is asked only afterwards, so a folder that must stay still loses its
            // copied files.
            if (!child.valid() || !prune(child, *sub, run) || sub->keepsFolder() ||
                !folder.removeEmptyFolder(entry.name).ok())
                empty = false;
            continue;
        }
        const platform::FileStamp now = folder.stampOf(entry.name, false);
        // removeFile stands last in the chain, so it runs only when the record matches and the
        // entry is not a copy the run wrote itself.
        if (!copiedAsItIs(record.file(entry.name), now, destinations) ||
            run.wrote(folder, entry.name, now) || !folder.removeFile(entry.name).ok())
            empty = false;
    }
    return empty;
}

} // namespace

MovePassResult deleteMovedSources(const CopyPlan &plan, const QList<bool> &IsNoCopyed,
                                  const MoveRecord &record)
{
    MovePassResult result;
    result.kept = QList<bool>(plan.rows.size(), false);
    for (qsizetype i = 0; i < plan.rows.size(); ++i) {
        // A row missing from IsNoCopyed counts as not copied, and one without a record is passed
        // over; kept remains false for these rows.
        if (!plan.takesPart.value(i) || IsNoCopyed.value(i, true) ||
            size_t(i) >= record.rows.size())
            continue;
        // A folder row may end with a separator; a root, which has no name,
        // is never deleted.
        const QString path = platform::withoutTrailingSeparators(plan.rows.at(i));
        const QString entry = platform::entryName(path);
        if (entry.isEmpty()) {
            result.kept[i] = true;
            continue;
        }
        const Folder parent = Folder::open(platform::parentFolder(path));
        const NativeName name = NativeName::fromText(entry);
        platform::SystemResult error;
        const EntryKind kind =
            parent.valid() ? parent.kindOf(name, false, &error) : EntryKind::Unknown;
        // With the parent open, only NotFound means the source is gone; another error marks the
        // row kept. Without the parent, a look at the path decides.
        if (kind == EntryKind::Unknown) {
            // Nothing there any more, or nothing that can be examined.
            result.kept[i] = parent.valid()
                                 ? error.kind != platform::ErrorKind::NotFound
                                 : platform::fileExists(path) || platform::directoryExists(path);
            continue;
        }
        const MovedFolder &rowRecord = record.rows[size_t(i)];

        if (kind == EntryKind::Link) {
            // A registered link was copied as what it points to; deleting the
            // link itself loses nothing.
            const platform::SystemResult deleted = parent.deleteFile(name);
            // Later rows are not reached and their kept flags remain false, as does this row's, so
            // with refusalText set a false flag does not prove that a source is gone.
            if (!deleted.ok()) {
                result.refusalText = deleted.errorText;
                return result;
            }
        } else if (kind == EntryKind::Folder) {
            const MovedFolder *tree = rowRecord.findFolder(name);
            const Folder folder = tree ? parent.openChild(name, false) : Folder();
            // A folder without a record leaves `folder` invalid, and the short circuit then keeps
            // `tree` from being dereferenced while null.
            if (!folder.valid() || !prune(folder, *tree, record) || tree->keepsFolder() ||
                !parent.removeEmptyFolder(name).ok())
                result.kept[i] = true;
        } else if (const platform::FileStamp now = parent.stampOf(name, false);
                   !copiedAsItIs(rowRecord.file(name), now, record.destinations) ||
                   record.wrote(parent, name, now)) {
            result.kept[i] = true;
        } else {
            const platform::SystemResult deleted = parent.deleteFile(name);
            if (!deleted.ok()) {
                result.refusalText = deleted.errorText;
                return result;
            }
        }
    }
    return result;
}
