/*
 * Cuts and joins paths as text, without asking the system whether anything exists. The cuts share
 * lastSeparator, which gives -1 for a bare name.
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
    // With no separator, -1 + 1 = 0 keeps the whole text; "/a/" gives an empty name.
    return path.mid(lastSeparator(path) + 1);
}

QString parentFolder(const QString &path)
{
    const qsizetype cut = lastSeparator(path);
#ifdef Q_OS_WIN
    // The parent of "C:\x" is the drive's root "C:\".
    if (cut == 2 && path.at(1) == QLatin1Char(':'))
        return path.left(3);
#endif
    // "/a" has its cut at 0 and keeps "/"; "/a/b" gives "/a".
    return cut == 0 ? path.left(1) : path.left(cut);
}

QString joinPath(const QString &folder, const QString &name)
{
    return folder.endsWith(pathSeparator()) ? QString(folder + name)
                                            : QString(folder + pathSeparator() + name);
}

bool isRootPath(const QString &path)
{
    // Without the empty test, "" would pass, as -1 equals 0 - 1.
    return !path.isEmpty() && lastSeparator(path) == path.size() - 1;
}

} // namespace platform
