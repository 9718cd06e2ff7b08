#include "platform/FanOutCopy.h"

#include "platform/FileCopy_p.h"

namespace platform {

std::vector<CopyOutcome> copyEntryToTargets(const Folder &from, const NativeName &name,
                                            EntryKind kind, bool followLink,
                                            const std::vector<CopyTarget> &targets,
                                            const CopyProgress &progress)
{
    std::vector<CopyOutcome> outcomes(targets.size());
    // A folder that is not there is told before the source is looked at.
    std::vector<CopyTarget> open;
    std::vector<size_t> openAt;
    for (size_t i = 0; i < targets.size(); ++i) {
        if (!from.valid() || !targets[i].folder || !targets[i].folder->valid()) {
            outcomes[i] = filecopy::failed(filecopy::failure(ErrorKind::NotFound));
        } else {
            open.push_back(targets[i]);
            openAt.push_back(i);
        }
    }
    if (open.empty())
        return outcomes;
    if (kind == EntryKind::Unknown) {
        SystemResult error;
        kind = from.kindOf(name, followLink, &error);
        if (!error.ok()) {
            for (const size_t i : openAt)
                outcomes[i] = filecopy::failed(error);
            return outcomes;
        }
    }
    const bool data = kind == EntryKind::File || (kind == EntryKind::Link && followLink);
    if (data && open.size() > 1) {
        const std::vector<CopyOutcome> written =
            filecopy::copyRegularToTargets(from, name, followLink, open, progress);
        for (size_t j = 0; j < open.size(); ++j)
            outcomes[openAt[j]] = written[j];
        return outcomes;
    }
    // One target, or nothing to read: each is made as copyEntry makes it.
    for (size_t j = 0; j < open.size(); ++j) {
        const CopyTarget &target = open[j];
        outcomes[openAt[j]] = copyEntry(from, name, kind, followLink, *target.folder, target.name,
                                        target.rule, target.candidate, progress, target.keep);
    }
    return outcomes;
}

} // namespace platform
