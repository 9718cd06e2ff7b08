/*
 * Keeps Copy, Move and Save in step with the two lists. Row changes reapply both rules, selection
 * changes only the one for Copy and Move, and an emptied list disables all three directly. The
 * check boxes are not connected here, so selectedOnlySwitched() has to be called when one is
 * switched.
 */
#include "editor/CommandButtons.h"

#include "editor/ListPanel.h"

#include <QPushButton>

namespace {

// The list's part of the command rule.
bool allows(const ListPanel &list)
{
    // False only when the list is limited to its selected rows and none is selected. An empty list
    // without that limit passes, so callers test count() as well.
    return !(list.selectedOnly() && !list.hasSelection());
}

} // namespace

CommandButtons::CommandButtons(QPushButton *copy, QPushButton *move, QPushButton *save,
                               const ListPanel &sources, const ListPanel &destinations,
                               QObject *parent)
    : QObject(parent), m_copy(copy), m_move(move), m_save(save), m_sources(sources),
      m_destinations(destinations)
{
    for (const ListPanel *list : {&sources, &destinations}) {
        connect(list, &ListPanel::rowsChanged, this, [this] {
            applyCommandRule();
            applySaveRule();
        });
        connect(list, &ListPanel::selectionChanged, this, &CommandButtons::applyCommandRule);
        connect(list, &ListPanel::emptied, this, &CommandButtons::disableAll);
    }
}

void CommandButtons::applyCommandRule()
{
    const bool enabled = m_sources.count() > 0 && m_destinations.count() > 0 && allows(m_sources) &&
                         allows(m_destinations);
    m_copy->setEnabled(enabled);
    m_move->setEnabled(m_copy->isEnabled());
}

void CommandButtons::applySaveRule()
{
    m_save->setEnabled(m_sources.count() > 0 && m_destinations.count() > 0);
}

void CommandButtons::selectedOnlySwitched(const ListPanel &list)
{
    // The lists are told apart by address, so `list` must be one of the two given to the
    // constructor.
    const ListPanel &other = &list == &m_sources ? m_destinations : m_sources;
    if (list.selectedOnly()) {
        if (!list.hasSelection()) {
            m_copy->setEnabled(false);
            m_move->setEnabled(false);
        }
    } else if (m_sources.count() > 0 && m_destinations.count() > 0 && allows(other)) {
        m_copy->setEnabled(true);
        m_move->setEnabled(true);
    }
}

void CommandButtons::disableAll()
{
    m_copy->setEnabled(false);
    m_move->setEnabled(false);
    m_save->setEnabled(false);
}

bool CommandButtons::canRun() const
{
    // Reads the button, not the lists: the answer is as recent as the last rule applied.
    return m_copy->isEnabled();
}
