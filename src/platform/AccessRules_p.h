#pragma once
// Access rules (POSIX ACLs) and extended attributes of a file or folder,
// carried over to its copy; private to the POSIX side of the platform layer.

#include <QByteArray>

#include <sys/stat.h>
#include <sys/types.h>

namespace platform::posix {

// Whether this process gives its copies their sources' owner and group, as
// cp -a and mv do for root; a user's copies are the user's.
bool keepsOwners();

// Gives the entry open at `fd` (a descriptor opened with O_PATH too) the
// owner and group of `source` where this process keeps owners and the
// entry, as `copy` shows it, has others. False when the file system refused
// although it holds owners; a file system that holds none (FAT) is no
// refusal. The system clears set-user-ID and set-group-ID bits of a file it
// gives away: its mode is set afterwards.
bool takeOwner(int fd, const struct stat &source, const struct stat &copy);

// Takes the access ACL from the open entry `fd`, whose mode then grants what
// the mode's bits say (its group bits those of the ACL's mask). Nothing
// where it has none.
void dropAccessAcl(int fd);

// Takes from the folder `folder`, just made, the ACLs it inherited from its
// folder's default ACL, so that it is open to its owner alone and what is
// made in it inherits nothing.
void dropInheritedAcls(int folder);

// The attributes of one open source, read before its copy is created, so
// that the copy can be created no wider than the source allows.
//
// ACLs travel as the attributes the kernel keeps them in
// (system.posix_acl_access, system.posix_acl_default), so one listing finds
// them with the others, and a source without any costs that one call.
class CarriedAttributes {
public:
    // Lists the attributes of `source`, whose permission bits are `mode`.
    CarriedAttributes(int source, mode_t mode);

    // The permission bits the copy may have until its access rules are in:
    // with an access ACL, the group bits are those the ACL's group:: entry
    // grants within its mask, since the mode's group bits are the mask.
    mode_t safeMode() const { return m_safeMode; }
    // Whether attributes in the user namespace are to be set, which needs
    // the owner's write permission on the copy.
    bool hasUserAttributes() const { return m_hasUser; }
    bool hasAccessRules() const { return !m_accessAcl.isEmpty() || m_hasDefaultAcl; }

    // Takes from the copy `target` the access ACL it inherited from its
    // folder's default ACL where the source has none, so that it has
    // exactly the source's rules (setting the source's own replaces it).
    // The mode stays as it was, its group bits those of the inherited mask.
    void dropInheritedRules(int target) const;

    // Gives `target` the source's extended attributes (not the ACLs). Those
    // of the security and trusted namespaces are skipped silently where the
    // system refuses them to this user. False when a user attribute could
    // not be set.
    bool copyAttributes(int target) const;
    // Gives `target` the source's ACLs (the default ACL for a folder too),
    // after the mode: setting an access ACL makes the mode's group bits its
    // mask. `clearBits` are taken out of the mask and the other entry, as a
    // creation mask takes them out of a mode. False when an ACL could not be
    // set; the caller's mode (safeMode()) then stays.
    bool copyAccessRules(int target, mode_t clearBits = 0) const;

private:
    // The value of the attribute `name` of the source; false when it is gone.
    bool value(const char *name, QByteArray &data) const;

    int m_source;
    QByteArray m_names; // NUL-separated, as the system lists them
    QByteArray m_accessAcl;
    bool m_hasUser = false;
    bool m_hasDefaultAcl = false;
    mode_t m_safeMode;
};

} // namespace platform::posix
