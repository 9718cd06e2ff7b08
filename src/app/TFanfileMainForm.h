#pragma once

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "app/EventPump.h"
#include "app/HandlerGuard.h"
#include "autocopy/AutoCopyWatch.h"
#include "editor/SizeGathering.h"
#include "operations/OperationList.h"

#include <functional>
#include <memory>

class Messages;
struct CopyPlan;
struct Operation;
struct MoveRecord;
class TCopyingForm;
class TVersionForm;
class TFileDropTarget;
struct SendToHost;
class QTreeWidgetItem;
class QItemSelection;

namespace Ui {
class TFanfileMainForm;
}

// The main window. It owns the program's state; its handlers are defined in
// the folder of the subsystem they belong to.
class TFanfileMainForm : public QMainWindow {
    Q_OBJECT

public:
    // `messages` answers every box and dialog; it must outlive the window.
    explicit TFanfileMainForm(Messages &messages, QWidget *parent = nullptr);
    ~TFanfileMainForm() override;

    // Replaces the face of every font in `Ctrl` and below by SystemFontName,
    // keeping sizes, weights, styles and colours.
    void ChangeFont(QWidget *Ctrl);

    Ui::TFanfileMainForm *form() const { return ui.get(); }
    Messages &messages() const { return m_messages; }
    // The one place where long work lets pending events run (see EventPump.h
    // for what a handler may find half-changed during such a turn).
    EventPump &events() { return m_events; }
    // The boundary every handler of the program's windows runs inside.
    HandlerGuard &handlers() { return m_handlers; }

    // The data folder's path and the system font face, as set at creation.
    QString dataFolda() const { return DataFolda; }
    QString systemFontName() const { return SystemFontName; }

    bool StopCopy = false;

    // Source list (editor/SourceList.cpp).
    void AddCopyFiles(const QStringList &paths);
    void BtnAddCopyFilesClick(QObject *Sender);
    void BtnAddCopyFoldasClick(QObject *Sender);
    void DropFileTargetToCopyFilesDrop(const QStringList &paths);
    void CheckBoxCopySelectedFilesClick(QObject *Sender);
    void ListViewCopyFilesSelectItem(QTreeWidgetItem *Item, bool Selected);
    // The four buttons shared by both lists (editor/ListButtons.cpp); the
    // source list's own button as sender acts on the source list.
    void BtnAllSelect_CopyFilesClick(QObject *Sender);
    void BtnClearSelection_CopyFilesClick(QObject *Sender);
    void BtnClear_CopyFilesClick(QObject *Sender);
    void BtnAllClear_CopyFilesClick(QObject *Sender);
    // The command enabling rule (Copy, Move) and the save rule (Save).
    void ApplyCommandRule();
    void ApplySaveRule();

    // Destination list (editor/DestinationList.cpp).
    void AddPasteFoldas(const QStringList &Paths);
    void BtnAddPasteFoldasClick(QObject *Sender);
    void DropFileTargetToPasteFoldasDrop(const QStringList &paths);
    void ListBoxPasteFoldasClick(QObject *Sender);
    void ListBoxPasteFoldasMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                                     int Y);
    void CheckBoxPasteSelectedFoldasClick(QObject *Sender);

    // Size and date display (editor/SizeDisplay.cpp).
    void RadioGroupCopyFilesItemClick(QObject *Sender);
    void ShowFileSizes(const QString &Path, int Index, bool AddToTotal);
    void BtnCancelGettingFileSizeClick(QObject *Sender);
    bool ShowsSizes() const;
    qint64 totalFileSize() const { return m_sizes.TotalFileSize; }
    const SizeGathering &sizeGathering() const { return m_sizes; }

    // Copy engine (copy/).
    // The copy run and the move run (copy/CopyRun.cpp); BtnCopy as sender
    // captions the progress window "コピー中...", any other "移動中...".
    void BtnCopyClick(QObject *Sender);
    void BtnMoveClick(QObject *Sender);
    // Copies one file under the overwrite mode; false when it was not copied.
    bool CopyOneFile(const QString &Source, const QString &Target);
    // The item of RadioGroupOverWrite: 0 ask, 1 overwrite, 2 numbered name,
    // -1 none.
    int OverWriteMode() const;
    // The progress window, created after the main window (app/Windows.cpp).
    TCopyingForm *CopyingForm = nullptr;
    void setCopyingForm(TCopyingForm *form);
    // Per source row of the last run: not copied completely.
    const QList<bool> &isNoCopyed() const { return IsNoCopyed; }

    // Saved operations (operations/): the operation file of the settings tab
    // (SaveLoad.cpp) and the execute tab (ExecuteTab.cpp).
    void BtnSaveConfigClick(QObject *Sender);
    void BtnLoadConfigClick(QObject *Sender);
    // Puts the operation of the file `FileName` into the settings tab.
    void LoadConfig(const QString &FileName);
    void ListViewDoCopySelectItem(QTreeWidgetItem *Item, bool Selected);
    // BtnDoCopy as sender copies, BtnDoMove moves.
    void BtnDoCopyClick(QObject *Sender);
    void BtnLoadDoCopyConfigClick(QObject *Sender);
    void BtnDeleteConfigClick(QObject *Sender);
    void BtnDeleteAllConfigClick(QObject *Sender);
    const OperationList &operationList() const { return m_operations; }
    // Send To, help and About (shell/ShellHandlers.cpp).
    void BtnAddToSendToClick(QObject *Sender);
    void BtnDeleteFromSendToClick(QObject *Sender);
    void MenuHelpClick(QObject *Sender);
    void MenuVersionClick(QObject *Sender);
    // The About window, created after the main window (app/Windows.cpp).
    TVersionForm *VersionForm = nullptr;
    void setVersionForm(TVersionForm *form) { VersionForm = form; }

    // Auto-copy watch (autocopy/AutoCopyHandlers.cpp): CheckBoxAutoCopy
    // switches it on and off, Timer1 runs its passes.
    void CheckBoxAutoCopyClick(QObject *Sender);
    void Timer1Timer(QObject *Sender);
    AutoCopyWatch &autoCopy() { return m_autoCopy; }

    // The icon cache of the source list, for inspection.
    const QList<QIcon> &fileIcons() const { return FileIcons; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bindEditorHandlers();
    // Measures the rows of the size view and shows their total (editor/SizeDisplay.cpp).
    void GatherSizes();
    // Removes all rows of the source list and empties the icon cache.
    void clearSourceList();
    bool SourceHasSelection() const;
    bool DestinationHasSelection() const;
    // The selected entries of the destination list, in list order.
    QStringList selectedPasteFoldas() const;
    SendToHost sendToHost();
    void FormCreate();
    void FormDestroy();
    void bindHandlers();
    // Copy engine internals (copy/).
    // The run as the settings tab holds it now.
    CopyPlan copyPlan(bool move) const;
    // Runs the copy job over `plan`, read from the lists; false when there
    // was nothing to run. A move's record of what was copied goes to `moved`.
    bool CopyRun(QObject *Sender, bool move, CopyPlan &plan, MoveRecord *moved = nullptr);

    // Runs `handler` with `sender` for every click of `sender`.
    template <typename Sender, typename Signal>
    void bind(Sender *sender, Signal signal, void (TFanfileMainForm::*handler)(QObject *))
    {
        m_handlers.bind(sender, signal, this,
                        [this, sender, handler] { (this->*handler)(sender); });
    }
    void ListViewCopyFilesSelectionChanged(const QItemSelection &selected,
                                           const QItemSelection &deselected);
    // Saved operations internals (operations/).
    void bindOperationHandlers();
    // Reads the operation list into the execute tab and selects its first row.
    void LoadOperationList();
    Operation currentOperation() const;
    void setOverWriteMode(int mode);
    QTreeWidgetItem *selectedOperationRow() const;
    // Lists a saved file on the execute tab, or refreshes its row's date.
    void RecordSavedOperation(const QString &path);
    void selectFirstOperation();
    // Auto-copy internals (autocopy/).
    void bindAutoCopyHandlers();
    // Ends the auto-copy watch of the selected operation.
    void StopAutoCopy();

    std::unique_ptr<Ui::TFanfileMainForm> ui;
    Messages &m_messages;
    EventPump m_events;
    HandlerGuard m_handlers{m_messages};

public:
    // Invisible components.
    TFileDropTarget *DropFileTargetToCopyFiles = nullptr;
    TFileDropTarget *DropFileTargetToPasteFoldas = nullptr;
    QTimer *Timer1 = nullptr;
    QList<QIcon> ImageList2; // the tab images, 20 x 20

private:
    // State fields.
    QString DataFolda;
    QList<QIcon> FileIcons;
    qint32 FileIconsCount = 0;
    QList<bool> IsNoCopyed;
    QString SystemFontName;
    SizeGathering m_sizes; // TotalFileSize, StopGettingFileSize, IsFileSizeMax
    bool ItemSelectChangeByAdd = false;
    OperationList m_operations;
    bool m_runningOperation = false; // a run of the execute tab is under way
    // AutoCopyFiles, AutoCopyFilesCount, AutoCopyPasteFoldas, AutoCopyCheckTime,
    // AutoCopyChecking
    AutoCopyWatch m_autoCopy;
};
