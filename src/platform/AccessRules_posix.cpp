#include "platform/AccessRules_p.h"

#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform::posix {

namespace {

constexpr char kAccessAcl[] = "system.posix_acl_access";
constexpr char kDefaultAcl[] = "system.posix_acl_default";

// The kernel's form of an ACL in its attribute: a little-endian version
// word, then one entry of tag, permissions and id per rule.
constexpr quint32 kAclVersion = 2;
// Only the tags this code acts on; entries of other kinds, such as those for named users, pass
// through unchanged.
constexpr quint16 kTagGroupObj = 0x04;
constexpr quint16 kTagMask = 0x10;
constexpr quint16 kTagOther = 0x20;
constexpr qsizetype kHeaderSize = 4;
constexpr qsizetype kEntrySize = 8;

// The size is tested first, so the version word is not read from a shorter array. Three entries
// make 4 + 3 * 8 = 28 bytes and pass; 30 bytes leave a remainder of 2 and fail.
bool validAcl(const QByteArray &acl)
{
    return acl.size() >= kHeaderSize && (acl.size() - kHeaderSize) % kEntrySize == 0 &&
           qFromLittleEndian<quint32>(acl.constData()) == kAclVersion;
}

// Needs an ACL that passed validAcl() and an entry below entryCount(). Entry 2 starts at 4 + 2 * 8
// = 20, with its tag there and its permissions at 22.
quint16 tagAt(const QByteArray &acl, qsizetype entry)
{
    return qFromLittleEndian<quint16>(acl.constData() + kHeaderSize + entry * kEntrySize);
}

quint16 permAt(const QByteArray &acl, qsizetype entry)
{
    return qFromLittleEndian<quint16>(acl.constData() + kHeaderSize + entry * kEntrySize + 2);
}

qsizetype entryCount(const QByteArray &acl)
{
    return (acl.size() - kHeaderSize) / kEntrySize;
}

bool startsWith(const char *name, const char *prefix)
{
    return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

// Whether the file system of `fd`, which refused an owner with `error`,
// holds no owners at all: FUSE file systems without them answer that they
// cannot (fusefat), FAT and exFAT in the kernel refuse every owner but the
// one the whole volume shows.
bool holdsNoOwners(int fd, int error)
{
    if (error == ENOSYS || error == EOPNOTSUPP)
        return true;
    struct statfs fs;
    return error == EPERM && ::fstatfs(fd, &fs) == 0 &&
           (fs.f_type == MSDOS_SUPER_MAGIC || fs.f_type == EXFAT_SUPER_MAGIC);
}

} // namespace

bool keepsOwners()
{
    static const bool root = ::geteuid() == 0;
    return root;
}

bool takeOwner(int fd, const struct stat &source, const struct stat &copy)
{
    if (!keepsOwners() || (copy.st_uid == source.st_uid && copy.st_gid == source.st_gid))
        return true;
    if (::fchownat(fd, "", source.st_uid, source.st_gid, AT_EMPTY_PATH) == 0)
        return true;
    return holdsNoOwners(fd, errno);
}

void dropAccessAcl(int fd)
{
    ::fremovexattr(fd, kAccessAcl);
}

void dropInheritedAcls(int folder)
{
    // Nothing is inherited where the folder above has no default ACL.
    if (::fgetxattr(folder, kDefaultAcl, nullptr, 0) < 0)
        return;
    ::fremovexattr(folder, kDefaultAcl);
    dropAccessAcl(folder);
    // The default ACL, not the creation mask, narrowed the mode.
    ::fchmod(folder, S_IRWXU);
}

CarriedAttributes::CarriedAttributes(int source, mode_t mode)
    : m_source(source), m_safeMode(mode & 0777)
{
    char buffer[1024];
    ssize_t n = ::flistxattr(source, buffer, sizeof buffer);
    if (n > 0) {
        m_names = QByteArray(buffer, n);
    } else if (n < 0 && errno == ERANGE) {
        // The list may grow between the size query and the read, which gives ERANGE again and
        // another round. Any other error leaves m_names empty, as if there were no attributes.
        for (;;) {
            n = ::flistxattr(source, nullptr, 0);
            if (n <= 0)
                break;
            m_names.resize(n);
            n = ::flistxattr(source, m_names.data(), size_t(m_names.size()));
            if (n >= 0) {
                m_names.truncate(n);
                break;
            }
            m_names.clear();
            if (errno != ERANGE)
                break;
        }
    }
    // No attributes, or a file system without them (which has no ACLs either).
    if (m_names.isEmpty())
        return;

    // Each step skips a name and its NUL: "user.a" moves the pointer by 7.
    for (const char *name = m_names.constData(); name < m_names.constEnd();
         name += std::strlen(name) + 1) {
        if (startsWith(name, "user."))
            m_hasUser = true;
        else if (std::strcmp(name, kAccessAcl) == 0)
            value(kAccessAcl, m_accessAcl);
        else if (std::strcmp(name, kDefaultAcl) == 0)
            m_hasDefaultAcl = true;
    }
    // An absent, unreadable or unknown access ACL leaves m_safeMode at the plain permission bits.
    if (!validAcl(m_accessAcl)) {
        m_accessAcl.clear();
        return;
    }
    // Without a mask entry nothing limits the group, hence the full 07.
    quint16 groupObj = 0, mask = 07;
    for (qsizetype i = 0; i < entryCount(m_accessAcl); ++i) {
        if (tagAt(m_accessAcl, i) == kTagGroupObj)
            groupObj = permAt(m_accessAcl, i) & 07;
        else if (tagAt(m_accessAcl, i) == kTagMask)
            mask = permAt(m_accessAcl, i) & 07;
    }
    // With mode 0670, a group entry of 4 and a mask of 7, the result is 0640.
    m_safeMode = (m_safeMode & ~mode_t(070)) | (mode_t(groupObj & mask) << 3);
}

bool CarriedAttributes::value(const char *name, QByteArray &data) const
{
    data.resize(256);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t n = ::fgetxattr(m_source, name, data.data(), size_t(data.size()));
        if (n >= 0) {
            data.truncate(n);
            return true;
        }
        if (errno != ERANGE)
            break;
        const ssize_t size = ::fgetxattr(m_source, name, nullptr, 0);
        if (size < 0)
            break;
        // Doubling leaves room for a value that grows again. One of 300 bytes fails at 256, gets a
        // buffer of 512, and is cut to 300 on the second attempt.
        data.resize(qMax<qsizetype>(size, data.size() * 2));
    }
    data.clear();
    return false;
}

bool CarriedAttributes::copyAttributes(int target) const
{
    bool complete = true;
    for (const char *name = m_names.constData(); name < m_names.constEnd();
         name += std::strlen(name) + 1) {
        const bool user = startsWith(name, "user.");
        // ACLs go with copyAccessRules; other system attributes belong to
        // the file system that holds the file.
        if (!user && !startsWith(name, "security.") && !startsWith(name, "trusted."))
            continue;
        QByteArray data;
        if (!value(name, data))
            continue; // gone since it was listed
        // A failure does not stop the loop; the remaining attributes are still tried.
        if (::fsetxattr(target, name, data.constData(), size_t(data.size()), 0) != 0 && user)
            complete = false;
    }
    return complete;
}

void CarriedAttributes::dropInheritedRules(int target) const
{
    // Looked for first: removing an ACL that is not there succeeds, and
    // costs a write on some file systems.
    if (m_accessAcl.isEmpty() && ::fgetxattr(target, kAccessAcl, nullptr, 0) >= 0)
        dropAccessAcl(target);
}

bool CarriedAttributes::copyAccessRules(int target, mode_t clearBits) const
{
    bool complete = true;
    if (!m_accessAcl.isEmpty()) {
        // Changes go into a local copy, so the stored ACL stays as it was read.
        QByteArray acl = m_accessAcl;
        // Without a mask entry the group entry stands for the mode's group bits.
        bool hasMask = false;
        for (qsizetype i = 0; i < entryCount(acl); ++i)
            hasMask = hasMask || tagAt(acl, i) == kTagMask;
        for (qsizetype i = 0; i < entryCount(acl); ++i) {
            const quint16 tag = tagAt(acl, i);
            mode_t clear = 0;
            // With clearBits 022, a mask of 7 becomes 5 and an other entry of 6 becomes 4. When a
            // mask exists, the group entry keeps its own bits.
            if (tag == kTagMask || (tag == kTagGroupObj && !hasMask))
                clear = (clearBits >> 3) & 07;
            else if (tag == kTagOther)
                clear = clearBits & 07;
            if (clear)
                qToLittleEndian<quint16>(quint16(permAt(acl, i) & ~clear),
                                         acl.data() + kHeaderSize + i * kEntrySize + 2);
        }
        if (::fsetxattr(target, kAccessAcl, acl.constData(), size_t(acl.size()), 0) != 0)
            complete = false;
    }
    // The default ACL is read only now. If it is gone or has an unknown form it is skipped without
    // counting as a failure, and clearBits do not touch it.
    if (m_hasDefaultAcl) {
        QByteArray acl;
        if (value(kDefaultAcl, acl) && validAcl(acl) &&
            ::fsetxattr(target, kDefaultAcl, acl.constData(), size_t(acl.size()), 0) != 0)
            complete = false;
    }
    return complete;
}

} // namespace platform::posix
