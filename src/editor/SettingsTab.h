#pragma once

#include "copy/OverwriteMode.h"

#include <QSet>
#include <QString>
#include <QStringList>

class CommandButtons;
class DestinationListPanel;
class OverwriteChoice;
class SourceListPanel;
struct CopyPlan;
struct Operation;

// What a load puts into the settings tab, asked for in the order the tab
// takes it; a reader may read its file when first asked, and any answer
// may end the load by an error (the tab keeps what it took so far).
class OperationReader {
public:
    virtual ~OperationReader() = default;
    virtual QStringList sources() = 0;
    virtual QStringList destinations() = 0;
    virtual bool copySelectedFiles() = 0;
    virtual OverwriteMode overwriteMode() = 0;
    virtual bool pasteSelectedFoldas() = 0;
    virtual bool showExplorer() = 0;
};

// The settings tab as the other areas use it: read as an operation, filled
// from one, read as a copy plan, and the rows a move took away removed. The
// areas that save, load and run the tab go through this, not through its
// lists, its overwrite choice or its command buttons.
class SettingsTab {
public:
    SettingsTab(SourceListPanel &sources, DestinationListPanel &destinations,
                OverwriteChoice &overwrite, CommandButtons &commands);

    // The lists and options as an operation file holds them.
    Operation operation() const;
    // Empties both lists, then takes what `reader` gives: the sources, the
    // destinations (adding them may let events run), the options; the
    // commands then follow the "selected only" switches.
    void apply(OperationReader &reader);

    // Both lists hold rows.
    bool hasRows() const;
    // The plan of a run as the tab stands now.
    CopyPlan copyPlan(bool move) const;
    void setOverwriteMode(OverwriteMode mode);
    // The destinations a run writes to, and whether the first is opened after it.
    QStringList runDestinations() const;
    bool showExplorer() const;
    // Removes the source rows of `paths`, through the list's own selection
    // handling, as one change of selection.
    void removeMovedRows(const QSet<QString> &paths);

private:
    SourceListPanel &m_sources;
    DestinationListPanel &m_destinations;
    OverwriteChoice &m_overwrite;
    CommandButtons &m_commands;
};
