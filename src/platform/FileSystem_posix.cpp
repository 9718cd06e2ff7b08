#include "platform/FileSystem.h"

#include "platform/PosixSupport_p.h"

#include <QByteArray>
#include <QTimeZone>

#include <sys/vfs.h>

namespace platform {

using posix::nativePath;

namespace {

bool statFollow(const QString &path, struct stat &st)
{
    return !path.isEmpty() && ::stat(nativePath(path).constData(), &st) == 0;
}

} // namespace

QChar pathSeparator()
{
    return QLatin1Char('/');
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

SystemResult forceDirectories(const QString &path)
{
    if (path.isEmpty())
        return SystemResult::fromErrno(ENOENT);
    struct stat st;
    if (::stat(nativePath(path).constData(), &st) == 0)
        return SystemResult::fromErrno(S_ISDIR(st.st_mode) ? 0 : EEXIST);
    // Only a missing entry is worth creating; a file standing where a parent should be gives
    // ENOTDIR and ends here.
    if (errno != ENOENT)
        return SystemResult::fromErrno(errno);
    // The parents first, then this folder.
    QString trimmed = path;
    // "/a/b//" becomes "/a/b", so the cut below finds the parent "/a"; a lone "/" is kept.
    while (trimmed.size() > 1 && trimmed.endsWith(pathSeparator()))
        trimmed.chop(1);
    const qsizetype cut = trimmed.lastIndexOf(pathSeparator());
    // A cut of 0 means the parent is the root, and -1 a bare relative name; neither has a parent
    // to create.
    if (cut > 0) {
        const SystemResult parent = forceDirectories(trimmed.left(cut));
        if (!parent.ok())
            return parent;
    }
    if (::mkdir(nativePath(trimmed).constData(), 0777) == 0)
        return {};
    // Saved first, because the stat in statFollow may overwrite errno.
    const int error = errno;
    // Made meanwhile by someone else: success if it is a folder.
    if (error == EEXIST && statFollow(trimmed, st))
        return SystemResult::fromErrno(S_ISDIR(st.st_mode) ? 0 : EEXIST);
    return SystemResult::fromErrno(error);
}

namespace {

// The system's time zone, as Qt reads it from the zone database, read again
// only when TZ changes (by each thread that asks). Converting each time through the C library's
// local time reads /etc/localtime's status again every time (tzset), which costs more than the
// file's own status: an add of many sources reads thousands.
QDateTime inSystemZone(qint64 msecs)
{
    // Each thread keeps its own.
    thread_local QByteArray tz = qgetenv("TZ");
    thread_local QTimeZone zone = QTimeZone::systemTimeZone();
    const QByteArray now = qgetenv("TZ");
    if (now != tz) {
        tz = now;
        zone = QTimeZone::systemTimeZone();
    }
    if (!zone.isValid())
        return QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
    return QDateTime::fromMSecsSinceEpoch(msecs, zone);
}

} // namespace

QDateTime lastWriteTime(const QString &path, SystemResult *error)
{
    struct stat st;
    if (!statFollow(path, st)) {
        if (error)
            *error = SystemResult::fromErrno(path.isEmpty() ? ENOENT : errno);
        return {};
    }
    const qint64 ms = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    return inSystemZone(ms);
}

qint64 fileSize(const QString &path)
{
    struct stat st;
    return statFollow(path, st) && !S_ISDIR(st.st_mode) ? qint64(st.st_size) : -1;
}

qint64 copiedBytes(const QString &path)
{
    return path.isEmpty() ? -1 : posix::copiedBytesAt(AT_FDCWD, nativePath(path).constData(), 0);
}

SpaceInfo spaceOf(const QString &path)
{
    struct statfs fs;
    if (::statfs(posix::nativePath(path).constData(), &fs) != 0)
        return {};
    const qint64 unit = qint64(fs.f_frsize ? fs.f_frsize : fs.f_bsize);
    SpaceInfo space{qint64(fs.f_bavail) * unit, qint64(fs.f_blocks - fs.f_bfree) * unit, true};
    space.sized = fs.f_blocks > 0;
    // Local file systems that store every file's data once, uncompressed.
    constexpr long Ext = 0xEF53, Xfs = 0x58465342, Tmpfs = 0x01021994, Fat = 0x4d44,
                   Exfat = 0x2011BAB0;
    const long type = long(fs.f_type);
    space.usedBoundsFiles = space.sized && (type == Ext || type == Xfs || type == Tmpfs ||
                                            type == Fat || type == Exfat);
    return space;
}

} // namespace platform
