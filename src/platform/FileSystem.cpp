/*
 * Takes path text apart and joins it without asking the file system, so a path need not exist. The
 * work rests on where the last separator stands: entryName trims the end first, while fileName and
 * parentFolder take the text as given.
 */
#include "platform/FileSystem.h"

#include <algorithm>

namespace platform {

namespace {

// Windows takes "/" as a separator too.
qsizetype lastSeparator(const QString &path)
{
#ifdef Q_OS_WIN
    return std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
#else
    return path.lastIndexOf(pathSeparator());
#endif
}

} // namespace

QString fileName(const QString &path)
{
    // Without a separator the index is -1, so mid(0) returns the whole text; "/a/b/" gives an
    // empty name.
    return path.mid(lastSeparator(path) + 1);
}

namespace {

bool isDriveRoot(const QString &path)
{
#ifdef Q_OS_WIN
    // "C:" and "C:\".
    return (path.size() == 2 || path.size() == 3) && path.at(1) == QLatin1Char(':');
#else
    Q_UNUSED(path);
    return false;
#endif
}

} // namespace

QString withoutTrailingSeparators(const QString &path)
{
    QString trimmed = path;
    while (trimmed.size() > 1 && lastSeparator(trimmed) == trimmed.size() - 1 &&
           !isDriveRoot(trimmed))
        trimmed.chop(1);
    return trimmed;
}

QString entryName(const QString &path)
{
    const QString trimmed = withoutTrailingSeparators(path);
    return isRootPath(trimmed) || isDriveRoot(trimmed) ? QString() : fileName(trimmed);
}

QString parentFolder(const QString &path)
{
    const qsizetype cut = lastSeparator(path);
#ifdef Q_OS_WIN
    // The parent of "C:\x" is the drive's root "C:\".
    if (cut == 2 && path.at(1) == QLatin1Char(':'))
        return path.left(3);
#endif
    // Without a separator cut is -1 and left(-1) returns the whole path: "a" is its own parent, so
    // a climbing caller must stop once the path gets no shorter.
    return cut == 0 ? path.left(1) : path.left(cut);
}

QString joinPath(const QString &folder, const QString &name)
{
    return folder.endsWith(pathSeparator()) ? QString(folder + name)
                                            : QString(folder + pathSeparator() + name);
}

bool isRootPath(const QString &path)
{
    return !path.isEmpty() && lastSeparator(path) == path.size() - 1;
}

} // namespace platform
