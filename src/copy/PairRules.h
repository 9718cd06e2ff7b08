#pragma once

#include <QString>

// Why a source may not be copied into a destination at all.
enum class PairRefusal {
    None,
    RootWithoutName, // a root folder has no name for its copy to take
    SameFolder,      // the destination is the source's own folder, or the source itself
    InsideSource,    // the destination lies inside the source folder
};

// The refusal of copying `source` into `destination`: the same folder by its
// text, or by identity under another path (a link, a mount, another letter
// case), or where the file system gives each spelling of a name an identity
// of its own, by its folded path; and a destination inside the source by
// the identity of each of its ancestors, or by folded paths there.
PairRefusal pairRefusal(const QString &source, const QString &destination);
