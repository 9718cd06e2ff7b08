#pragma once
// Access rules (POSIX ACLs) and extended attributes of a file or folder,
// carried over to its copy; private to the POSIX side of the platform layer.

#include <QByteArray>

#include <sys/types.h>

namespace platform::posix {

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
