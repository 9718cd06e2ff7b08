#include "platform/ShellLinks.h"

#include "platform/FileRemoval.h"
#include "platform/FileSystem.h"
#include "platform/Folder.h"

namespace platform {

namespace {

// The same folder: by identity when both are there (a volume that ignores
// letter case, a link), else as text, exactly where names are
// case-sensitive and with the letters A to Z taken as a to z on Windows.
bool sameTarget(const QString &a, const QString &b)
{
    const FileId x = fileIdOf(a);
    const FileId y = fileIdOf(b);
    if (x.valid && y.valid)
        return x == y;
#ifdef Q_OS_WIN
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t p = a.at(i).unicode(), q = b.at(i).unicode();
        if (p >= u'a' && p <= u'z')
            p -= u'a' - u'A';
        if (q >= u'a' && q <= u'z')
            q -= u'a' - u'A';
        if (p != q)
            return false;
    }
    return true;
#else
    return a == b;
#endif
}

// Shortcut files are found by their extension as the file manager finds
// them: in any letter case on Windows ("*.LNK"), exactly elsewhere.
#ifdef Q_OS_WIN
constexpr Qt::CaseSensitivity ShortcutNameCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity ShortcutNameCase = Qt::CaseSensitive;
#endif

} // namespace

QString shortcutPath(const QString &Target, const QString &Folder, const QString &Name)
{
    const QString name =
        Name.isEmpty() ? QString(fileName(Target) + QStringLiteral("へのショートカット")) : Name;
    return joinPath(Folder, name + shortcutExtension());
}

bool isShortcutName(const QString &Name)
{
    return !Name.contains(QLatin1Char('/')) && !Name.contains(pathSeparator()) &&
           Name != QLatin1String(".") && Name != QLatin1String("..");
}

QString freeShortcutName(const QString &Target, const QString &Folder, const QString &Name)
{
    const QString base =
        Name.isEmpty() ? QString(fileName(Target) + QStringLiteral("へのショートカット")) : Name;
    // Bounded, should the folder be full of such names: the last one is
    // then replaced.
    for (int i = 1;; ++i) {
        const QString candidate =
            i == 1 ? Name : base + QStringLiteral(" (") + QString::number(i) + QLatin1Char(')');
        const QString path = shortcutPath(Target, Folder, candidate);
        if (i >= 1000 || (!fileExists(path) && !directoryExists(path)))
            return candidate;
        const QString target = GetShortcutTarget(path);
        if (!target.isEmpty() && sameTarget(target, Target))
            return candidate;
    }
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
        if (entry.kind == EntryKind::Folder || !name.endsWith(extension, ShortcutNameCase))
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
