/*
 * Tallies attribute refusals by destination index as copies are settled, then words each tally as
 * one message.
 */
#include "copy/AttributeNotices.h"

#include "copy/CopyTexts.h"

void AttributeNotices::note(qsizetype destination, const platform::SystemResult &why)
{
    auto notice = m_notices.find(destination);
    // A new entry starts at 0 and is counted below; later calls keep the first `why`.
    if (notice == m_notices.end())
        notice = m_notices.insert(destination, {why, 0});
    ++notice->files;
}

QStringList AttributeNotices::messages(const QStringList &destinations, bool move) const
{
    QStringList texts;
    // Going by index gives the list's order, which the hash lacks; a note under -1 yields no
    // message.
    for (qsizetype j = 0; j < destinations.size(); ++j) {
        const auto notice = m_notices.constFind(j);
        if (notice != m_notices.cend())
            texts << CopyTexts::attributesNotSet(destinations.at(j), notice->why.errorText,
                                                 notice->files, move);
    }
    return texts;
}
