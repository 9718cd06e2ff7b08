#include "platform/ShellLinks.h"

#include "platform/FileRemoval.h"
#include "platform/FileSystem.h"
#include "platform/Folder.h"

namespace platform {

namespace {

// Equal but for the letters A to Z, which match a to z.
bool sameTarget(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
        if (x >= u'a' && x <= u'z')
            x -= u'a' - u'A';
        if (y >= u'a' && y <= u'z')
            y -= u'a' - u'A';
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

QString shortcutPath(const QString &Target, const QString &Folder, const QString &Name)
{
    const QString name =
        Name.isEmpty() ? QString(fileName(Target) + QStringLiteral("へのショートカット")) : Name;
    return joinPath(Folder, name + shortcutExtension());
}

QStringList shortcutFiles(const QString &folderPath, SystemResult *error)
{
    QStringList files;
    const Folder folder = Folder::open(folderPath, error);
    if (!folder.valid())
        return files;
    const QString extension = shortcutExtension();
    for (const FolderEntry &entry : folder.list(error)) {
        const QString name = entry.name.text();
        if (entry.kind == EntryKind::Folder || !name.endsWith(extension))
            continue;
        files.append(joinPath(folderPath, name));
    }
    return files;
}

QString FindShortcut(const QString &Target, const QString &Folder, SystemResult *error)
{
    SystemResult listed;
    const QStringList files = shortcutFiles(Folder, &listed);
    if (error)
        *error = listed;
    if (!listed.ok())
        return {};
    // A file that cannot be read names no target and matches nothing.
    for (const QString &file : files) {
        const QString target = GetShortcutTarget(file);
        if (!target.isEmpty() && sameTarget(target, Target))
            return file;
    }
    return {};
}

bool DeleteShortcut(const QString &Target, const QString &Folder)
{
    const QString file = FindShortcut(Target, Folder);
    return !file.isEmpty() && deleteFile(file).ok();
}

} // namespace platform
