#include "platform/Folder.h"

#include "platform/AccessRules_p.h"
#include "platform/PosixSupport_p.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>

#include <mutex>

namespace platform {

using posix::Fd;

namespace posix {

mode_t creationMask()
{
    // The mask can only be read by setting it, so it is swapped and put back at once. The static
    // keeps the first answer: later changes of the mask are not seen.
    static const mode_t mask = [] {
        const mode_t m = ::umask(022);
        ::umask(m);
        return m;
    }();
    return mask;
}

} // namespace posix

namespace {

// O_DIRECTORY makes opening anything but a folder fail with ENOTDIR, and O_CLOEXEC keeps the
// descriptors out of programs started by exec.
constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// A walk holds each folder of its path open, in the source and in the
// target; the soft limit on descriptors is raised to the hard one once, so
// that deep trees do not run out of them.
void raiseDescriptorLimit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct rlimit limit;
        if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
            limit.rlim_cur = limit.rlim_max;
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
    });
}

// Callers may pass no error. The code comes in as a value, so errno is read before another call
// can change it.
void setError(SystemResult *error, int code)
{
    if (error)
        *error = SystemResult::fromErrno(code);
}

// Refused as the system refuses to follow such a link itself.
void untrustedLink(SystemResult *error)
{
    if (error) {
        *error = SystemResult::fromErrno(EACCES);
        error->kind = ErrorKind::UntrustedLink;
    }
}

// Sockets and devices end up as Special.
EntryKind kindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return EntryKind::File;
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    if (S_ISLNK(mode))
        return EntryKind::Link;
    if (S_ISFIFO(mode))
        return EntryKind::Fifo;
    return EntryKind::Special;
}

EntryKind kindOfType(unsigned char type)
{
    switch (type) {
    case DT_REG:
        return EntryKind::File;
    case DT_DIR:
        return EntryKind::Folder;
    case DT_LNK:
        return EntryKind::Link;
    case DT_FIFO:
        return EntryKind::Fifo;
    // Kept apart from the default, because list() asks fstatat for the kind only when it gets
    // Unknown.
    case DT_UNKNOWN:
        return EntryKind::Unknown;
    default:
        return EntryKind::Special;
    }
}

// Follows links below a folder the program writes into as the system
// follows them, but each link as one object: the link itself is opened,
// judged by its owner, and its text is read from that same opening. A
// link's text cannot change, so no rename between the judging and the
// following can lead elsewhere. Links that the text leads through are
// judged the same way.
struct TrustedWalk {
    int code = 0;
    bool untrusted = false;
    int links = 0;

    static constexpr int MaxLinks = 40; // as many as the system follows in one path

    // Opens the folder `name` in `folder` with `flags`; a link there is
    // followed when it is this user's or the administrator's.
    int openFolder(int folder, const QByteArray &name, int flags)
    {
        const int fd = ::openat(folder, name.constData(), flags | O_DIRECTORY | O_NOFOLLOW);
        if (fd >= 0)
            return fd;
        if (errno != ELOOP && errno != ENOTDIR)
            return fail(errno);
        Fd link(::openat(folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat st;
        if (!link.valid() || ::fstat(link.get(), &st) != 0)
            return fail(errno);
        if (!S_ISLNK(st.st_mode))
            return fail(ENOTDIR);
        if (st.st_uid != ::geteuid() && st.st_uid != 0) {
            untrusted = true;
            return -1;
        }
        if (++links > MaxLinks)
            return fail(ELOOP);
        QByteArray text(qsizetype(st.st_size) + 1, Qt::Uninitialized);
        for (;;) {
            const ssize_t length = ::readlinkat(link.get(), "", text.data(), size_t(text.size()));
            if (length < 0)
                return fail(errno);
            if (length < text.size()) {
                text.truncate(length);
                break;
            }
            text.resize(text.size() * 2); // the link was read while it grew
        }
        return openPath(folder, text, flags);
    }

    // Opens the folder at `path`, relative to `folder` unless absolute.
    int openPath(int folder, const QByteArray &path, int flags)
    {
        if (path.isEmpty())
            return fail(ENOENT);
        Fd at(path.startsWith('/') ? ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)
                                   : ::fcntl(folder, F_DUPFD_CLOEXEC, 0));
        if (!at.valid())
            return fail(errno);
        QList<QByteArray> parts = path.split('/');
        parts.removeAll(QByteArray());
        if (parts.isEmpty())
            parts.append(QByteArrayLiteral("."));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            const QByteArray &part = parts.at(i);
            // Folders on the way are only passed through.
            const int partFlags = i + 1 == parts.size() ? flags : O_PATH | O_CLOEXEC;
            const int next = part == "." || part == ".."
                                 ? ::openat(at.get(), part.constData(), partFlags | O_DIRECTORY)
                                 : openFolder(at.get(), part, partFlags);
            if (next < 0)
                return code || untrusted ? -1 : fail(errno);
            at.reset(next);
        }
        return at.release();
    }

    int fail(int error)
    {
        code = error == ELOOP ? ENOTDIR : error;
        return -1;
    }
};

} // namespace

Folder::Folder(Folder &&other) noexcept : m_handle(other.m_handle), m_id(other.m_id)
{
    // With -1 left behind, the source's destructor does not close the descriptor that now belongs
    // here.
    other.m_handle = -1;
}

Folder &Folder::operator=(Folder &&other) noexcept
{
    // Without this test, assigning a folder to itself would close its descriptor and lose the
    // handle.
    if (this != &other) {
        if (m_handle >= 0)
            ::close(int(m_handle));
        m_handle = other.m_handle;
        m_id = other.m_id;
        other.m_handle = -1;
    }
    return *this;
}

Folder::~Folder()
{
    if (m_handle >= 0)
        ::close(int(m_handle));
}

Folder Folder::open(const QString &path, SystemResult *error)
{
    raiseDescriptorLimit();
    const int fd = ::open(NativeName::fromText(path).native().constData(), FolderFlags);
    if (fd < 0)
        setError(error, errno);
    return Folder(fd);
}

Folder Folder::duplicate(SystemResult *error) const
{
    const int fd = m_handle >= 0 ? ::fcntl(int(m_handle), F_DUPFD_CLOEXEC, 0) : -1;
    if (fd < 0)
        setError(error, m_handle >= 0 ? errno : EBADF);
    return Folder(fd);
}

Folder Folder::openChild(const NativeName &name, bool followLink, SystemResult *error) const
{
    const int fd = ::openat(int(m_handle), name.native().constData(),
                            FolderFlags | (followLink ? 0 : O_NOFOLLOW));
    // A link that was not to be followed can be reported as ELOOP; callers get ENOTDIR, as for any
    // entry that is no folder.
    if (fd < 0)
        setError(error, errno == ELOOP ? ENOTDIR : errno);
    return Folder(fd);
}

Folder Folder::openTargetChild(const NativeName &name, SystemResult *error) const
{
    TrustedWalk walk;
    const int fd = walk.openFolder(int(m_handle), name.native(), FolderFlags);
    if (fd < 0) {
        if (walk.untrusted)
            untrustedLink(error);
        else
            setError(error, walk.code);
    }
    return Folder(fd);
}

// The system resolves ".." from the open descriptor, so a folder that was moved gives its present
// parent. Callers that expect a certain folder compare id().
Folder Folder::openParent(SystemResult *error) const
{
    const int fd = ::openat(int(m_handle), "..", FolderFlags);
    if (fd < 0)
        setError(error, errno);
    return Folder(fd);
}

Folder Folder::createChild(const NativeName &name, SystemResult *error) const
{
    if (::mkdirat(int(m_handle), name.native().constData(), 0700) != 0) {
        setError(error, errno);
        return {};
    }
    Folder child = openChild(name, false, error);
    if (child.valid())
        posix::dropInheritedAcls(int(child.m_handle));
    return child;
}

bool Folder::canWriteInto() const
{
    // Adding entries takes both write and search permission. AT_EACCESS judges by the effective
    // user, as the later calls will be.
    return ::faccessat(int(m_handle), ".", W_OK | X_OK, AT_EACCESS) == 0;
}

bool Folder::canRead(const NativeName &name, bool followLink) const
{
    struct stat st;
    if (::fstatat(int(m_handle), name.native().constData(), &st,
                  followLink ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (S_ISLNK(st.st_mode))
        return true;
    return ::faccessat(int(m_handle), name.native().constData(), R_OK, AT_EACCESS) == 0;
}

FileId Folder::id() const
{
    // Looked up on first use and then kept; after a failed fstat the id stays invalid and the next
    // call tries again.
    if (!m_id.valid && m_handle >= 0) {
        struct stat st;
        if (::fstat(int(m_handle), &st) == 0)
            m_id = {quint64(st.st_dev), quint64(st.st_ino), true};
    }
    return m_id;
}

NameRules Folder::nameRules() const
{
    return m_handle >= 0 ? posix::nameRulesOf(int(m_handle)) : NameRules();
}

QString Folder::placeOf(const NameRules &rules, const NativeName &name) const
{
    return m_handle >= 0 ? posix::placeOf(int(m_handle), rules, name.native()) : QString();
}

QList<FolderEntry> Folder::list(SystemResult *error) const
{
    QList<FolderEntry> entries;
    // The listing reads through its own descriptor, so this folder's
    // position and handle stay as they are.
    Fd fd(::openat(int(m_handle), ".", FolderFlags));
    DIR *dir = fd.valid() ? ::fdopendir(fd.get()) : nullptr;
    if (!dir) {
        setError(error, errno);
        return entries;
    }
    // From here the directory stream owns the descriptor and closedir closes it; keeping it in fd
    // would close it twice.
    fd.release();
    // readdir returns null both at the end and on failure; only an errno set to 0 beforehand tells
    // them apart.
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const char *n = entry->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        EntryKind kind = kindOfType(entry->d_type);
        if (kind == EntryKind::Unknown) {
            // Some file systems do not tell the kind in the listing.
            struct stat st;
            // When this fails too, the entry is still listed, with kind Unknown.
            if (::fstatat(::dirfd(dir), n, &st, AT_SYMLINK_NOFOLLOW) == 0)
                kind = kindOfMode(st.st_mode);
        }
        entries.append({NativeName::fromNative(QByteArray(n)), kind});
        // The calls above may have set errno, which would make the end of the listing look like a
        // failure.
        errno = 0;
    }
    // Entries read before a failure are still returned, so only the error shows that the list is
    // incomplete.
    if (errno != 0)
        setError(error, errno);
    ::closedir(dir);
    return entries;
}

EntryKind Folder::kindOf(const NativeName &name, bool followLink, SystemResult *error) const
{
    struct stat st;
    if (::fstatat(int(m_handle), name.native().constData(), &st,
                  followLink ? 0 : AT_SYMLINK_NOFOLLOW) != 0) {
        setError(error, errno);
        return EntryKind::Unknown;
    }
    return kindOfMode(st.st_mode);
}

FileStamp Folder::stampOf(const NativeName &name, bool followLink) const
{
    struct stat st;
    if (::fstatat(int(m_handle), name.native().constData(), &st,
                  followLink ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    return {{quint64(st.st_dev), quint64(st.st_ino), true},
            qint64(st.st_size),
            posix::nanoseconds(st.st_mtim),
            posix::nanoseconds(st.st_ctim),
            quint64(st.st_nlink)};
}

// Returns -1 for a failure and for anything but a regular file, links included, which keeps them
// apart from an empty file's 0.
qint64 Folder::fileSizeOf(const NativeName &name) const
{
    struct statx st;
    // The flags avoid triggering an automount and let a network file system answer from its cache,
    // so the size may be slightly old.
    if (::statx(int(m_handle), name.native().constData(),
                AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, STATX_TYPE | STATX_SIZE,
                &st) != 0 ||
        !S_ISREG(st.stx_mode))
        return -1;
    return qint64(st.stx_size);
}

qint64 Folder::copiedBytesOf(const NativeName &name) const
{
    return posix::copiedBytesAt(int(m_handle), name.native().constData(), AT_SYMLINK_NOFOLLOW);
}

SystemResult Folder::takePermissionsOf(const Folder &source, bool *attributesLost) const
{
    const int target = int(m_handle);
    struct stat st;
    if (::fstat(int(source.m_handle), &st) != 0)
        return SystemResult::fromErrno(errno);
    // The owner first (as root), then the attributes while the folder is
    // still its owner's alone, then the mode, then the access rules, whose
    // mask sets the mode's group bits. A folder whose owner the file system
    // refused grants its group nothing: the group is not the source's.
    const posix::CarriedAttributes attributes(int(source.m_handle), st.st_mode);
    struct stat made;
    const bool owned = !posix::keepsOwners() ||
                       (::fstat(target, &made) == 0 && posix::takeOwner(target, st, made));
    const mode_t clear = owned ? 0 : 070;
    bool complete = attributes.copyAttributes(target) && owned;
    const mode_t mode = ((st.st_mode & 07000) | attributes.safeMode()) & ~clear;
    SystemResult result;
    if (::fchmod(target, posix::copiedMode(mode, 07777)) != 0) {
        result = SystemResult::fromErrno(errno);
        complete = complete && !attributes.hasAccessRules();
    } else {
        complete =
            attributes.copyAccessRules(target, (posix::creationMask() & 022) | clear) && complete;
    }
    if (attributesLost)
        *attributesLost = !complete;
    return result;
}

// Removes a link itself, not its target, and does not look at the file's own write permission,
// unlike deleteFile.
SystemResult Folder::removeFile(const NativeName &name) const
{
    if (::unlinkat(int(m_handle), name.native().constData(), 0) != 0)
        return SystemResult::fromErrno(errno);
    return {};
}

FileId fileIdOf(const QString &path)
{
    struct stat st;
    // Links are followed here, so a link and its target give the same id.
    if (path.isEmpty() || ::stat(NativeName::fromText(path).native().constData(), &st) != 0)
        return {};
    return {quint64(st.st_dev), quint64(st.st_ino), true};
}

SystemResult Folder::deleteFile(const NativeName &name) const
{
    const int folder = int(m_handle);
    const char *entry = name.native().constData();
    struct stat st;
    if (::fstatat(folder, entry, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return SystemResult::fromErrno(errno);
    if (S_ISDIR(st.st_mode))
        return SystemResult::fromErrno(EISDIR);
    // unlinkat asks for write permission on the folder, not on the file, so a write-protected file
    // is refused here. Links are left out because faccessat would judge their target. Other errors
    // are passed over, and the removal itself then decides.
    if (!S_ISLNK(st.st_mode) && ::faccessat(folder, entry, W_OK, AT_EACCESS) != 0 &&
        (errno == EACCES || errno == EPERM))
        return SystemResult::fromErrno(errno);
    return removeFile(name);
}

SystemResult Folder::removeEmptyFolder(const NativeName &name) const
{
    // With AT_REMOVEDIR this acts as rmdir: a folder that still has entries is refused.
    if (::unlinkat(int(m_handle), name.native().constData(), AT_REMOVEDIR) != 0)
        return SystemResult::fromErrno(errno);
    return {};
}

} // namespace platform
