/*
 * Remembers which row wrote which entry under two keys: the copy's identity, and a place string
 * where identity is not enough. noteCopy fills both maps and marks the rows whose copy was
 * overwritten; rowAt looks in them, identity first.
 */
#include "copy/RunLedger.h"

const platform::NameRules &RunLedger::rulesOf(const platform::Folder &folder)
{
    const quint64 device = folder.id().device;
    auto rules = m_rules.find(device);
    if (rules == m_rules.end())
        rules = m_rules.insert(device, folder.nameRules());
    // Refers into m_rules: a later call that adds another device may rehash the table and leave
    // this reference dangling.
    return *rules;
}

qsizetype RunLedger::rowAt(const platform::Folder &folder, const platform::NativeName &name)
{
    const platform::FileStamp now = folder.stampOf(name, false);
    if (!now.valid())
        return -1;
    const auto byId = m_ids.constFind(now.id);
    if (byId != m_ids.cend())
        return *byId;
    if (m_places.isEmpty())
        return -1;
    return m_places.value(folder.placeOf(rulesOf(folder), name), -1);
}

QString RunLedger::noteCopy(const platform::CopyOutcome &outcome, const platform::Folder &folder,
                            qsizetype row)
{
    // The copy's place is noted only where its identity cannot tell it.
    const platform::NameRules &rules = rulesOf(folder);
    const QString place = !rules.stableIds || !outcome.target.valid
                              ? folder.placeOf(rules, outcome.written)
                              : QString();
    // Must run before the inserts below: they overwrite an equal key, and the row that lost its
    // copy could no longer be found.
    if (outcome.replaced.valid) {
        const auto byId = m_ids.constFind(outcome.replaced);
        if (byId != m_ids.cend())
            m_replacedRows.insert(*byId);
        const auto byPlace = m_places.constFind(place);
        if (!place.isEmpty() && byPlace != m_places.cend())
            m_replacedRows.insert(*byPlace);
    }
    if (outcome.target.valid)
        m_ids.insert(outcome.target, row);
    if (!place.isEmpty())
        m_places.insert(place, row);
    return place;
}
