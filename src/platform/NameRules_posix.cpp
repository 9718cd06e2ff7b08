// How POSIX file systems tell their entries apart: by the file system's
// type, and where that leaves it open, by what the file system answers.
#include "platform/PosixSupport_p.h"

#include <QSet>

#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/vfs.h>

namespace platform::posix {

namespace {

// File system types (statfs f_type).
constexpr long kFuse = 0x65735546;
constexpr long kCifs = long(0xFF534D42);
constexpr long kSmb2 = long(0xFE534D42);
constexpr long kMsdos = 0x4d44;
constexpr long kExfat = 0x2011BAB0;

QByteArray swappedCase(const QByteArray &name)
{
    QByteArray swapped = name;
    for (char &c : swapped) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return swapped;
}

// Whether the file system of the folder `fd` takes names that differ in
// letter case for one, told without writing anything: a listed name looked
// up in the other case is found (folds) or not (tells them apart). The
// folder and those above it on the same file system are asked, as an empty
// folder has no name to ask by; where no name tells, the names are taken to
// fold, which refuses and keeps more rather than less.
bool foldsCase(int fd)
{
    struct stat first;
    if (::fstat(fd, &first) != 0)
        return true;
    Fd level(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    for (int depth = 0; depth < 8 && level.valid(); ++depth) {
        QList<QByteArray> names;
        Fd listing(::openat(level.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (DIR *dir = listing.valid() ? ::fdopendir(listing.get()) : nullptr) {
            listing.release();
            while (const dirent *entry = ::readdir(dir))
                names.append(QByteArray(entry->d_name));
            ::closedir(dir);
        }
        const QSet<QByteArray> listed(names.cbegin(), names.cend());
        int asked = 0;
        for (const QByteArray &name : std::as_const(names)) {
            const QByteArray other = swappedCase(name);
            if (other == name || listed.contains(other))
                continue;
            struct stat st;
            if (::fstatat(level.get(), other.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                return true;
            if (errno == ENOENT)
                return false;
            if (++asked == 16)
                break;
        }
        Fd up(::openat(level.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat here, above;
        if (!up.valid() || ::fstat(level.get(), &here) != 0 || ::fstat(up.get(), &above) != 0 ||
            above.st_dev != first.st_dev || (above.st_ino == here.st_ino))
            break;
        level.reset(up.release());
    }
    return true;
}

long typeOf(int fd)
{
    struct statfs fs;
    return ::fstatfs(fd, &fs) == 0 ? long(fs.f_type) : 0;
}

// Where each spelling of a name can get an identity of its own.
bool unstable(long type)
{
    return type == kFuse || type == kCifs || type == kSmb2;
}

} // namespace

bool stableIds(int fd)
{
    return !unstable(typeOf(fd));
}

NameRules nameRulesOf(int fd)
{
    NameRules rules;
    const long type = typeOf(fd);
    if (unstable(type)) {
        // Whether the forms of a name are one cannot be asked without a
        // name to ask by: they are taken to be one.
        rules.stableIds = false;
        rules.ignoresCase = foldsCase(fd);
        rules.ignoresForm = true;
    } else if (type == kMsdos || type == kExfat) {
        rules.ignoresCase = true;
    }
    return rules;
}

QString placeOf(int fd, const NameRules &rules, const QByteArray &name)
{
    // The kernel keeps the path each open folder was reached by, with the
    // spelling it was reached by; the folding makes the spellings one.
    char link[40];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    QByteArray path(4096, Qt::Uninitialized);
    const ssize_t n = ::readlink(link, path.data(), size_t(path.size()));
    struct stat st;
    if (n <= 0 || n >= path.size() || path.at(0) != '/' || ::fstat(fd, &st) != 0)
        return {};
    path.truncate(n);
    if (!name.isEmpty())
        path += (path.endsWith('/') ? QByteArray() : QByteArray("/")) + name;
    return QString::number(quint64(st.st_dev), 16) + u':' + rules.folded(QFile::decodeName(path));
}

} // namespace platform::posix
