#pragma once

#include "operations/OperationList.h"

#include <QObject>

#include <functional>

class EventPump;
class HandlerGuard;
class Messages;
class QCheckBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
struct WindowContext;

// The execute tab's controls in the main window.
struct ExecuteTabControls {
    QTreeWidget *list; // ListViewDoCopy
    QPushButton *doCopy, *doMove, *load;
    QPushButton *deleteEntry, *deleteEntryWithFile; // BtnDeleteConfig(WithFile)
    QPushButton *deleteAll, *deleteAllWithFile;     // BtnDeleteAllConfig(WithFile)
    QCheckBox *noMessage;                           // CheckBoxNoMessage
};

// What the execute tab asks of the rest of the window.
struct ExecuteTabLinks {
    // Puts an operation file into the settings tab (LoadConfig).
    std::function<void(const QString &path)> load;
    // Brings the settings tab to the front.
    std::function<void()> showSettings;
    // Whether the settings tab can run now (Copy is enabled).
    std::function<bool()> canRun;
    // Runs the settings tab: a copy, or a move, of the operation file `path`
    // loaded into it.
    std::function<void(bool move, const QString &path)> run;
};

// The execute tab: the list of saved operations, running one, loading one
// into the settings tab, and removing entries.
class ExecuteTab : public QObject {
    Q_OBJECT

public:
    ExecuteTab(const ExecuteTabControls &controls, ExecuteTabLinks links,
               const WindowContext &context, QObject *parent);

    // Reads the operation list of `configPath` into the tab and selects its
    // first row; true when there is one.
    bool loadList(const QString &configPath);
    // The selection changed: the commands follow it.
    void selectionChanged();
    // Runs the selected operation: a copy, or a move.
    void runSelected(bool move);
    // Loads the selected operation into the settings tab.
    void loadSelected();
    // Removes the selected entry, or all, with their files if asked.
    void deleteSelected(bool withFile);
    void deleteAll(bool withFile);
    // Lists a saved file, or refreshes its row's date.
    void recordSaved(const QString &path);
    // Selects the first row when no row is selected.
    void selectFirstIfNone();
    // The selected operation's name and path; false when none is selected.
    bool selectedOperation(QString *name, QString *path) const;

    const OperationList &operations() const { return m_operations; }

Q_SIGNALS:
    // The selected operation changed (`any`: one is selected now, named
    // `name`).
    void operationSelected(bool any, const QString &name);
    // The selected operation's file was saved again.
    void selectedOperationSaved();

private:
    QTreeWidgetItem *selectedRow() const;
    void selectFirst();

    ExecuteTabControls m_ui;
    ExecuteTabLinks m_links;
    QWidget &m_window;
    Messages &m_messages;
    EventPump &m_events;
    HandlerGuard &m_handlers;
    OperationList m_operations;
    bool m_running = false; // a run of this tab is under way
};
