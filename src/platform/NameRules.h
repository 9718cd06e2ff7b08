#pragma once

#include <QString>

namespace platform {

// How a file system tells its entries apart.
struct NameRules {
    // Whether an entry has one identity (FileId) under every name that
    // reaches it. Where not (FUSE, network file systems), two spellings of
    // one entry can give two identities, and only the path tells that they
    // are one.
    bool stableIds = true;
    bool ignoresCase = false; // names that differ only in letter case name one entry
    bool ignoresForm = false; // a name's composed and decomposed forms name one entry

    // `name` (or a path) as the file system compares names.
    QString folded(const QString &name) const;

    // Rules that fold whatever any file system folds: two places that
    // differ under them differ everywhere.
    static NameRules loosest() { return {false, true, true}; }
};

class Folder;

// Whether `a` and `b` are one folder as their file system tells: the same
// identity, or where identities are not stable, the same device and the
// same path folded as that file system compares names.
bool sameFolder(const Folder &a, const Folder &b);
// Whether `inner` lies below `outer` by their folded paths, where the file
// system has no stable identities (elsewhere the identities of its parents
// tell).
bool liesBelowByName(const Folder &inner, const Folder &outer);

} // namespace platform
