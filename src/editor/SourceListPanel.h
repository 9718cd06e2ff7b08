#pragma once

#include "editor/ListPanel.h"
#include "editor/SizeGathering.h"

#include <QIcon>
#include <QList>
#include <QSet>
#include <QStringList>

class EventPump;
class Messages;
class QCheckBox;
class QItemSelection;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QWidget;
struct WindowContext;

// The source list's controls in the main window.
struct SourceListControls {
    QTreeWidget *list;
    QCheckBox *selectedOnly; // CheckBoxCopySelectedFiles
    QRadioButton *dates;     // RadioGroupCopyFilesItem_0
    QRadioButton *sizes;     // RadioGroupCopyFilesItem_1
    QLabel *sizeNote;        // LblFileSizeMsg
    QLabel *gathering;       // LblGettingFileSize
    QPushButton *cancelGathering;
    QLabel *total; // LblTotalSize
};

// The source list: registering files and folders, its selection, its
// second column of last-write times or sizes with the total of the sizes
// and a gathering that can be cancelled, and its icon cache.
class SourceListPanel : public ListPanel {
    Q_OBJECT

public:
    // Boxes and dialogs open over the context's window; long work lets
    // events run through its pump.
    SourceListPanel(const SourceListControls &controls, const WindowContext &context,
                    QObject *parent);

    // Registers `paths` as rows, each once and only when it exists.
    void add(const QStringList &paths);
    // The add buttons: a file dialog, a folder picker.
    void addFiles();
    void addFolders();

    // The selection changed by `selected` and `deselected`: each row whose
    // state changed is reported, and the size view is refreshed once.
    void rowSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    // One row changed its selected state.
    void rowSelected();

    // The view chosen by the radio group: dates, or sizes (gathered now).
    void viewChosen();
    bool showsSizes() const;
    // Measures the row `index` showing `path`; adds it to the total if asked.
    void showFileSizes(const QString &path, int index, bool addToTotal);
    void cancelGathering();
    const SizeGathering &sizes() const { return m_sizes; }
    qint64 totalFileSize() const { return m_sizes.TotalFileSize; }

    void setAllSelected(bool selected) override;
    void removeSelected() override;
    void removeAll() override;
    int count() const override;
    bool hasSelection() const override;
    bool selectedOnly() const override;
    void setSelectedOnly(bool on);

    // Every row's path, and whether it takes part in a run (all rows, or
    // the selected ones when only those are to be copied).
    QStringList rows() const;
    QList<bool> takesPart() const;
    // Selects exactly the rows among those taking part whose path is in
    // `paths`, as one change of selection.
    void selectRows(const QSet<QString> &paths);

    // The icon cache, one entry per row added.
    const QList<QIcon> &fileIcons() const { return FileIcons; }
    // Empties the icon cache as the window goes.
    void dropIcons();

private:
    void gatherSizes();
    void showBusyIndicator();
    void showSizeNote();
    void clearRows();

    SourceListControls m_ui;
    QWidget &m_window;
    Messages &m_messages;
    EventPump &m_events;
    QList<QIcon> FileIcons;
    qint32 FileIconsCount = 0;
    bool ItemSelectChangeByAdd = false;
    SizeGathering m_sizes; // TotalFileSize, StopGettingFileSize, IsFileSizeMax
};
