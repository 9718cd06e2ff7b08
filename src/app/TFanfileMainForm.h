#pragma once

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

#include "ui/EventPump.h"
#include "ui/HandlerGuard.h"
#include "ui/WindowContext.h"

#include <memory>

class AutoCopyPanel;
class AutoCopyWatch;
class CommandButtons;
class CopyRunner;
class DestinationListPanel;
class ExecuteTab;
class ListPanel;
class Messages;
class OverwriteChoice;
class SettingsTab;
class SaveLoadPanel;
class SendToPanel;
class SizeGathering;
class SourceListPanel;
class TCopyingForm;
class TFileDropTarget;
class TVersionForm;
struct RunSummary;
class QIcon;
class QTreeWidgetItem;

namespace Ui {
class TFanfileMainForm;
}

// The main window. It builds one part per area of the window from its
// controls (the lists, the copy runner, the execute tab, the auto-copy
// watch, Send To) and wires them; its handlers hand each event to the part
// it belongs to (TFanfileMainFormHandlers.cpp).
class TFanfileMainForm : public QMainWindow {
    Q_OBJECT

public:
    // `messages` answers every box and dialog; it must outlive the window.
    explicit TFanfileMainForm(Messages &messages, QWidget *parent = nullptr);
    ~TFanfileMainForm() override;

    // Replaces the face of every font in `Ctrl` and below by SystemFontName,
    // keeping sizes, weights, styles and colours.
    void ChangeFont(QWidget *Ctrl);

    // The windows created after the main window (app/Windows.cpp).
    void setCopyingForm(TCopyingForm *form);
    void setVersionForm(TVersionForm *form) { VersionForm = form; }

    // Source list.
    void AddCopyFiles(const QStringList &paths);
    void BtnAddCopyFilesClick(QObject *Sender);
    void BtnAddCopyFoldasClick(QObject *Sender);
    void DropFileTargetToCopyFilesDrop(const QStringList &paths);
    void CheckBoxCopySelectedFilesClick(QObject *Sender);
    void ListViewCopyFilesSelectItem(QTreeWidgetItem *Item, bool Selected);
    // The four buttons shared by both lists; the source list's own button
    // as sender acts on the source list.
    void BtnAllSelect_CopyFilesClick(QObject *Sender);
    void BtnClear_CopyFilesClick(QObject *Sender);
    void BtnClearSelection_CopyFilesClick(QObject *Sender);
    void BtnAllClear_CopyFilesClick(QObject *Sender);
    // Size and date display.
    void RadioGroupCopyFilesItemClick(QObject *Sender);
    void ShowFileSizes(const QString &Path, int Index, bool AddToTotal);
    void BtnCancelGettingFileSizeClick(QObject *Sender);

    // Destination list.
    void AddPasteFoldas(const QStringList &Paths);
    void BtnAddPasteFoldasClick(QObject *Sender);
    void DropFileTargetToPasteFoldasDrop(const QStringList &paths);
    void ListBoxPasteFoldasClick(QObject *Sender);
    void ListBoxPasteFoldasMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                                     int Y);
    void CheckBoxPasteSelectedFoldasClick(QObject *Sender);

    // The copy run and the move run; BtnCopy as sender captions the
    // progress window "コピー中...", any other "移動中...".
    void BtnCopyClick(QObject *Sender);
    void BtnMoveClick(QObject *Sender);
    // Copies one file under the overwrite mode; false when it was not copied.
    bool CopyOneFile(const QString &Source, const QString &Target);

    // Saved operations: the operation file of the settings tab and the
    // execute tab.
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

    // Auto-copy watch: CheckBoxAutoCopy switches it on and off, Timer1 runs
    // its passes.
    void CheckBoxAutoCopyClick(QObject *Sender);
    void Timer1Timer(QObject *Sender);

    // Send To, help and About.
    void BtnAddToSendToClick(QObject *Sender);
    void BtnDeleteFromSendToClick(QObject *Sender);
    void MenuHelpClick(QObject *Sender);
    void MenuVersionClick(QObject *Sender);
    // Either item of the Options menu: the choices remembered and taken by
    // the next run.
    void MenuOptionsClick(QObject *Sender);

    // The paths the program was started with, added to the source list as
    // a drop adds them (with its messages), the settings tab in front.
    void openPaths(const QStringList &paths);

    // For the other windows and for inspection.
    // The one place where long work lets pending events run (see EventPump.h
    // for what a handler may find half-changed during such a turn).
    EventPump &events() { return m_events; }
    // The boundary every handler of the program's windows runs inside.
    HandlerGuard &handlers() { return m_handlers; }
    // The services above, as the other windows and the areas get them.
    const WindowContext &context() const { return m_context; }
    QString dataFolda() const { return DataFolda; }
    QString systemFontName() const { return SystemFontName; }
    TCopyingForm *copyingForm() const;
    TVersionForm *versionForm() const { return VersionForm; }
    const SizeGathering &sizeGathering() const;
    qint64 totalFileSize() const;
    const QList<QIcon> &fileIcons() const;
    // Per source row of the last run: not copied completely.
    const QList<bool> &isNoCopyed() const;
    // What the last copy or move run did, as its report and log tell it.
    const RunSummary &lastRun() const;
    AutoCopyWatch &autoCopy();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildAreas();
    void bindHandlers();
    void FormCreate();
    void FormDestroy();
    // The list that a button shared by both lists acts on.
    ListPanel &listOf(QObject *Sender) const;
    // Runs `handler` with `sender` for every click of `sender`.
    template <typename Sender, typename Signal>
    void bind(Sender *sender, Signal signal, void (TFanfileMainForm::*handler)(QObject *))
    {
        m_handlers.bind(sender, signal, this,
                        [this, sender, handler] { (this->*handler)(sender); });
    }

    std::unique_ptr<Ui::TFanfileMainForm> ui;
    Messages &m_messages;
    EventPump m_events;
    HandlerGuard m_handlers{m_messages};
    // What every area and window of the program is handed.
    const WindowContext m_context{*this, m_messages, m_events, m_handlers};
    QString DataFolda;
    QString SystemFontName;
    TVersionForm *VersionForm = nullptr;
    // Invisible components.
    TFileDropTarget *DropFileTargetToCopyFiles = nullptr;
    TFileDropTarget *DropFileTargetToPasteFoldas = nullptr;

    // The areas, children of the window.
    SourceListPanel *m_sources = nullptr;
    DestinationListPanel *m_destinations = nullptr;
    CommandButtons *m_commands = nullptr;
    std::unique_ptr<OverwriteChoice> m_overwrite;
    std::unique_ptr<SettingsTab> m_settings;
    CopyRunner *m_runner = nullptr;
    ExecuteTab *m_executeTab = nullptr;
    SaveLoadPanel *m_saveLoad = nullptr;
    AutoCopyPanel *m_autoCopy = nullptr;
    SendToPanel *m_sendTo = nullptr;
};
