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
// paths can tell whether `test` holds for them; nullopt where it cannot
// hold. The file system is asked only when the loosest folding lets it.
template <typename Test>
std::optional<NameRules> rulesByName(const Folder &a, const Folder &b, Test test)
{
    if (!a.valid() || !b.valid() || a.id().device != b.id().device)
        return std::nullopt;
    const NameRules loosest = NameRules::loosest();
    const QString placeA = a.placeOf(loosest), placeB = b.placeOf(loosest);
    if (placeA.isEmpty() || placeB.isEmpty() || !test(placeA, placeB))
        return std::nullopt;
    const NameRules rules = b.nameRules();
    if (rules.stableIds)
        return std::nullopt;
    return rules;
}

bool equal(const QString &a, const QString &b)
{
    return a == b;
}

bool below(const QString &inner, const QString &outer)
{
    return inner.startsWith(outer + pathSeparator());
}

} // namespace

bool sameFolder(const Folder &a, const Folder &b)
{
    if (a.valid() && a.id() == b.id())
        return true;
    const std::optional<NameRules> rules = rulesByName(a, b, equal);
    return rules && equal(a.placeOf(*rules), b.placeOf(*rules));
}

bool liesBelowByName(const Folder &inner, const Folder &outer)
{
    const std::optional<NameRules> rules = rulesByName(inner, outer, below);
    return rules && below(inner.placeOf(*rules), outer.placeOf(*rules));
}

} // namespace platform
