#include "platform/NameRules.h"

#include "platform/FileSystem.h"
#include "platform/Folder.h"

#include <optional>

namespace platform {

QString NameRules::folded(const QString &name) const
{
    const QString formed = ignoresForm ? name.normalized(QString::NormalizationForm_C) : name;
    return ignoresCase ? formed.toCaseFolded() : formed;
}

namespace {

// The rules of the file system that holds both folders, where only their
// paths can tell them apart; nullopt where identities say all.
std::optional<NameRules> rulesByName(const Folder &a, const Folder &b)
{
    if (!a.valid() || !b.valid() || a.id().device != b.id().device)
        return std::nullopt;
    const NameRules rules = b.nameRules();
    if (rules.stableIds)
        return std::nullopt;
    return rules;
}

} // namespace

bool sameFolder(const Folder &a, const Folder &b)
{
    if (a.valid() && a.id() == b.id())
        return true;
    const std::optional<NameRules> rules = rulesByName(a, b);
    if (!rules)
        return false;
    const QString place = a.placeOf(*rules);
    return !place.isEmpty() && place == b.placeOf(*rules);
}

bool liesBelowByName(const Folder &inner, const Folder &outer)
{
    const std::optional<NameRules> rules = rulesByName(inner, outer);
    if (!rules)
        return false;
    const QString below = outer.placeOf(*rules);
    return !below.isEmpty() && inner.placeOf(*rules).startsWith(below + pathSeparator());
}

} // namespace platform
