#include "editor/SettingsTab.h"

#include "copy/CopyJob.h"
#include "editor/CommandButtons.h"
#include "editor/DestinationListPanel.h"
#include "editor/OverwriteChoice.h"
#include "editor/SourceListPanel.h"
#include "operations/OperationFile.h"

SettingsTab::SettingsTab(SourceListPanel &sources, DestinationListPanel &destinations,
                         OverwriteChoice &overwrite, CommandButtons &commands)
    : m_sources(sources), m_destinations(destinations), m_overwrite(overwrite), m_commands(commands)
{
}

Operation SettingsTab::operation() const
{
    Operation operation;
    operation.CopyFiles = m_sources.rows();
    operation.PasteFoldas = m_destinations.entries();
    operation.CopySelectedFiles = m_sources.selectedOnly();
    operation.OverWriteMode = itemIndexOf(m_overwrite.mode());
    operation.PasteSelectedFoldas = m_destinations.selectedOnly();
    operation.ShowExplorer = m_destinations.showExplorer();
    return operation;
}

void SettingsTab::apply(OperationReader &reader)
{
    m_sources.removeAll();
    m_destinations.removeAll();

    const QStringList sources = reader.sources();
    if (!sources.isEmpty())
        m_sources.add(sources);
    const QStringList destinations = reader.destinations();
    if (!destinations.isEmpty())
        m_destinations.add(destinations);

    m_sources.setSelectedOnly(reader.copySelectedFiles());
    m_overwrite.setMode(reader.overwriteMode());
    m_destinations.setSelectedOnly(reader.pasteSelectedFoldas());
    m_destinations.setShowExplorer(reader.showExplorer());

    m_commands.selectedOnlySwitched(m_sources);
    m_commands.selectedOnlySwitched(m_destinations);
}

bool SettingsTab::hasRows() const
{
    return m_sources.count() != 0 && m_destinations.count() != 0;
}

CopyPlan SettingsTab::copyPlan(bool move) const
{
    CopyPlan plan;
    plan.rows = m_sources.rows();
    plan.takesPart = m_sources.takesPart();
    plan.destinations = m_destinations.runDestinations();
    plan.mode = m_overwrite.mode();
    plan.move = move;
    return plan;
}

void SettingsTab::setOverwriteMode(OverwriteMode mode)
{
    m_overwrite.setMode(mode);
}

QStringList SettingsTab::runDestinations() const
{
    return m_destinations.runDestinations();
}

bool SettingsTab::showExplorer() const
{
    return m_destinations.showExplorer();
}

void SettingsTab::removeMovedRows(const QSet<QString> &paths)
{
    m_sources.selectRows(paths);
    m_sources.removeSelected();
}
