#include "platform/FolderListing.h"

#include "platform/FileSystem.h"

#include <QFile>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

enum class Kind { Folder, Link, Other };

Kind entryKind(int folderFd, const dirent *entry)
{
    switch (entry->d_type) {
    case DT_DIR:
        return Kind::Folder;
    case DT_LNK:
        return Kind::Link;
    case DT_UNKNOWN:
        break;
    default:
        return Kind::Other;
    }
    // Some file systems do not tell the kind in the listing.
    struct stat st;
    if (::fstatat(folderFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return Kind::Other;
    return S_ISDIR(st.st_mode) ? Kind::Folder : S_ISLNK(st.st_mode) ? Kind::Link : Kind::Other;
}

bool isDotOrDotDot(const char *name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// Calls `visit(fd, entry, kind)` for each entry of the open folder `fd`,
// which it takes over.
template <typename Visit> void forEachEntry(int fd, Visit visit)
{
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return;
    }
    while (const dirent *entry = ::readdir(dir)) {
        if (!isDotOrDotDot(entry->d_name))
            visit(::dirfd(dir), entry, entryKind(::dirfd(dir), entry));
    }
    ::closedir(dir);
}

qint64 countBelow(int fd)
{
    qint64 count = 0;
    forEachEntry(fd, [&](int folderFd, const dirent *entry, Kind kind) {
        if (kind != Kind::Folder) {
            ++count;
            return;
        }
        const int sub =
            ::openat(folderFd, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0)
            count += countBelow(sub);
    });
    return count;
}

} // namespace

FolderEntries listFolder(const QString &path)
{
    FolderEntries result;
    const int fd = ::open(encodePath(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return result;
    forEachEntry(fd, [&](int, const dirent *entry, Kind kind) {
        const QString name = QFile::decodeName(entry->d_name);
        if (kind == Kind::Folder)
            result.folders.append(name);
        else
            result.files.append({name, kind == Kind::Link});
    });
    return result;
}

qint64 countFiles(const QString &folder)
{
    const int fd = ::open(encodePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd < 0 ? 0 : countBelow(fd);
}

SystemResult createFolders(const QString &path)
{
    struct stat st;
    const QByteArray encoded = encodePath(path);
    if (::stat(encoded.constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? SystemResult{} : SystemResult::fromErrno(EEXIST);
    if (errno != ENOENT)
        return SystemResult::fromErrno(errno);
    const QChar sep = pathSeparator();
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(sep))
        trimmed.chop(1);
    const qsizetype cut = trimmed.lastIndexOf(sep);
    if (cut > 0) {
        const SystemResult parent = createFolders(trimmed.left(cut));
        if (!parent.ok())
            return parent;
    }
    if (::mkdir(encodePath(trimmed).constData(), 0777) != 0 && errno != EEXIST)
        return SystemResult::fromErrno(errno);
    return {};
}

SystemResult copyFolderMode(const QString &source, const QString &target)
{
    struct stat st;
    if (::stat(encodePath(source).constData(), &st) != 0 ||
        ::chmod(encodePath(target).constData(), st.st_mode & 07777) != 0)
        return SystemResult::fromErrno(errno);
    return {};
}

FileIdentity fileIdentity(const QString &path)
{
    struct stat st;
    if (::stat(encodePath(path).constData(), &st) != 0)
        return {};
    return {quint64(st.st_dev), quint64(st.st_ino), true};
}

} // namespace platform
