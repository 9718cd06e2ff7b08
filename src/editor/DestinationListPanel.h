#pragma once

#include "editor/ListPanel.h"

#include <QStringList>

class Messages;
class QCheckBox;
class QListWidget;
class QWidget;
struct WindowContext;

// The destination list's controls in the main window.
struct DestinationListControls {
    QListWidget *list;       // ListBoxPasteFoldas
    QCheckBox *selectedOnly; // CheckBoxPasteSelectedFoldas
    QCheckBox *showExplorer; // CheckBoxShowExplorer
};

// The destination list: registering folders, its mouse handling, and the
// folders a run or the Send To buttons take from it.
class DestinationListPanel : public ListPanel {
    Q_OBJECT

public:
    // Boxes and dialogs open over the context's window. The list draws its rows in its
    // own design font.
    DestinationListPanel(const DestinationListControls &controls, const WindowContext &context,
                         QObject *parent);

    // Registers `paths` as entries, each once and only when it is a folder.
    void add(const QStringList &paths);
    // The add button: a folder picker.
    void addFolders();
    // A press at (x, y) of the list: on no entry, it clears the selection.
    void mouseDown(int x, int y);
    // The face rows fall back to where the design font lacks a character.
    void setFallbackFamily(const QString &family);

    void setAllSelected(bool selected) override;
    void removeSelected() override;
    void removeAll() override;
    int count() const override;
    bool hasSelection() const override;
    bool selectedOnly() const override;
    void setSelectedOnly(bool on);
    bool showExplorer() const;
    void setShowExplorer(bool on);

    // Every entry in list order; the selected ones; those a run copies to
    // (all, or the selected ones when only those are to be used).
    QStringList entries() const;
    QStringList selected() const;
    QStringList runDestinations() const;

private:
    DestinationListControls m_ui;
    QWidget &m_window;
    Messages &m_messages;
};
