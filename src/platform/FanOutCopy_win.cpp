// Windows: each target is copied in turn, the source read once per target;
// the progress reports sum over the targets as on other systems.
#include "platform/FileCopy_p.h"

namespace platform::filecopy {

std::vector<CopyOutcome> copyRegularToTargets(const Folder &from, const NativeName &name,
                                              bool followLink,
                                              const std::vector<CopyTarget> &targets,
                                              const CopyProgress &progress)
{
    std::vector<CopyOutcome> outcomes;
    const qint64 count = qint64(targets.size());
    bool cancelled = false;
    for (const CopyTarget &target : targets) {
        if (cancelled) {
            CopyOutcome outcome;
            outcome.status = CopyStatus::Cancelled;
            outcomes.push_back(outcome);
            continue;
        }
        const qint64 before = qint64(outcomes.size());
        CopyProgress each;
        if (progress) {
            each = [&](qint64 total, qint64 done) {
                return progress(total * count, total * before + done);
            };
        }
        outcomes.push_back(copyRegularEntry(from, name, followLink, *target.folder, target.name,
                                            target.rule, target.candidate, each, target.keep));
        cancelled = outcomes.back().status == CopyStatus::Cancelled;
    }
    return outcomes;
}

} // namespace platform::filecopy
