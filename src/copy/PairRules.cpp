/*
 * Decides whether a source may be copied into a destination and returns the first refusal that
 * applies: a root without a name, the same folder, then a destination inside the source. The
 * same-folder test goes from plain text to identities to opened folders, so different spellings of
 * one folder are still caught.
 */
#include "copy/PairRules.h"

#include "platform/FileSystem.h"
#include "platform/Folder.h"
#include "platform/NameRules.h"

#include <utility>

using platform::Folder;
using platform::NativeName;

namespace {

// Whether the folder `inner` lies inside the folder whose identity is
// `outer`, by the identity of each of its ancestors.
bool liesInside(const QString &inner, const platform::FileId &outer)
{
    // For /a/b/c and the identity of /a, the walk looks at /a/b, then finds /a. `inner` itself is
    // not compared; pairRefusal has already handled that case as SameFolder.
    Folder folder = Folder::open(inner);
    const NativeName up = NativeName::fromText(QStringLiteral(".."));
    while (folder.valid()) {
        Folder parent = folder.openChild(up, true);
        // The parent of a root is the root itself, so without the identity comparison the loop
        // would not end there.
        if (!parent.valid() || parent.id() == folder.id())
            return false; // the root
        if (parent.id() == outer)
            return true;
        folder = std::move(parent);
    }
    return false;
}

} // namespace

PairRefusal pairRefusal(const QString &source, const QString &destination)
{
    if (platform::directoryExists(source) && platform::entryName(source).isEmpty())
        return PairRefusal::RootWithoutName;
    const QString sourceFolder =
        platform::parentFolder(platform::withoutTrailingSeparators(source));
    const platform::FileId target = platform::fileIdOf(destination);
    const Folder to = Folder::open(destination);
    const Folder self = Folder::open(source);
    if (sourceFolder == destination || source == destination ||
        target == platform::fileIdOf(sourceFolder) || target == platform::fileIdOf(source) ||
        platform::sameFolder(to, Folder::open(sourceFolder)) || platform::sameFolder(to, self))
        return PairRefusal::SameFolder;
    if (platform::directoryExists(source) && (liesInside(destination, platform::fileIdOf(source)) ||
                                              platform::liesBelowByName(to, self)))
        return PairRefusal::InsideSource;
    return PairRefusal::None;
}
