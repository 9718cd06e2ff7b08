#include "platform/FileSystem.h"

#include <QFile>

#include <cerrno>
#include <sys/stat.h>

namespace platform {

QByteArray encodePath(const QString &path)
{
    return QFile::encodeName(path);
}

static bool statFollow(const QString &path, struct stat &st)
{
    if (path.isEmpty())
        return false;
    return ::stat(encodePath(path).constData(), &st) == 0;
}

bool fileExists(const QString &path)
{
    struct stat st;
    return statFollow(path, st) && !S_ISDIR(st.st_mode);
}

bool directoryExists(const QString &path)
{
    struct stat st;
    return statFollow(path, st) && S_ISDIR(st.st_mode);
}

bool forceDirectories(const QString &path)
{
    if (path.isEmpty())
        return false;
    if (directoryExists(path))
        return true;
    // Create the parents first, then this folder; a parent that already
    // exists as a file makes the whole call fail.
    const QChar sep = pathSeparator();
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(sep))
        trimmed.chop(1);
    const qsizetype cut = trimmed.lastIndexOf(sep);
    if (cut > 0 && !forceDirectories(trimmed.left(cut)))
        return false;
    if (::mkdir(encodePath(trimmed).constData(), 0777) != 0 && errno != EEXIST)
        return false;
    return directoryExists(trimmed);
}

QChar pathSeparator()
{
    return QLatin1Char('/');
}

QString fileName(const QString &path)
{
    return path.mid(path.lastIndexOf(pathSeparator()) + 1);
}

QString parentFolder(const QString &path)
{
    const qsizetype cut = path.lastIndexOf(pathSeparator());
    return cut == 0 ? path.left(1) : path.left(cut);
}

QString joinPath(const QString &folder, const QString &name)
{
    return folder.endsWith(pathSeparator()) ? QString(folder + name)
                                            : QString(folder + pathSeparator() + name);
}

bool isRootPath(const QString &path)
{
    return path.endsWith(pathSeparator());
}

} // namespace platform

namespace platform {

QDateTime lastWriteTime(const QString &path)
{
    struct stat st;
    if (!statFollow(path, st))
        return {};
    const qint64 ms = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
}

} // namespace platform
