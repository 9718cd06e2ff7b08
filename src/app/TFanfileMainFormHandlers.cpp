// The main window's handlers: each hands its event to the area it belongs to.
#include "ui/Messages.h"
#include "app/HelpFile.h"
#include "app/TFanfileMainForm.h"
#include "autocopy/AutoCopyPanel.h"
#include "copy/CopyRunner.h"
#include "platform/FileSystem.h"
#include "editor/CommandButtons.h"
#include "editor/DestinationListPanel.h"
#include "editor/SourceListPanel.h"
#include "operations/ExecuteTab.h"
#include "operations/SaveLoadPanel.h"
#include "shell/SendToPanel.h"
#include "shell/TVersionForm.h"
#include "ui_TFanfileMainForm.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>

// Source list.

void TFanfileMainForm::AddCopyFiles(const QStringList &paths)
{
    m_sources->add(paths);
}

void TFanfileMainForm::BtnAddCopyFilesClick(QObject *)
{
    m_sources->addFiles();
}

void TFanfileMainForm::BtnAddCopyFoldasClick(QObject *)
{
    m_sources->addFolders();
}

void TFanfileMainForm::DropFileTargetToCopyFilesDrop(const QStringList &paths)
{
    m_sources->add(paths);
}

void TFanfileMainForm::openPaths(const QStringList &paths)
{
    ui->PageControl1->setCurrentWidget(ui->TabSheetSetting);
    // No signal brings this call, so it enters the handler guard itself, as bind does for the
    // bound handlers.
    m_handlers.run([&] { DropFileTargetToCopyFilesDrop(paths); });
}

void TFanfileMainForm::CheckBoxCopySelectedFilesClick(QObject *)
{
    // The list whose box was clicked is passed along, so that one method serves both lists.
    m_commands->selectedOnlySwitched(*m_sources);
}

void TFanfileMainForm::ListViewCopyFilesSelectItem(QTreeWidgetItem *, bool)
{
    m_sources->rowSelected();
}

// Only the four named buttons mean the source list; any other sender falls through to the
// destinations. A new shared button for the source list must be added here, or it would act on the
// wrong list.
ListPanel &TFanfileMainForm::listOf(QObject *Sender) const
{
    const bool sources = Sender == ui->BtnAllSelect_CopyFiles ||
                         Sender == ui->BtnClearSelection_CopyFiles ||
                         Sender == ui->BtnClear_CopyFiles || Sender == ui->BtnAllClear_CopyFiles;
    // The two panels are different classes, so one side is cast to the common base to give the
    // conditional a single type.
    return sources ? static_cast<ListPanel &>(*m_sources) : *m_destinations;
}

void TFanfileMainForm::BtnAllSelect_CopyFilesClick(QObject *Sender)
{
    listOf(Sender).setAllSelected(true);
}

void TFanfileMainForm::BtnClearSelection_CopyFilesClick(QObject *Sender)
{
    listOf(Sender).setAllSelected(false);
}

void TFanfileMainForm::BtnClear_CopyFilesClick(QObject *Sender)
{
    // Also reached by the Delete key, which passes the list's own button as Sender.
    listOf(Sender).removeSelected();
}

void TFanfileMainForm::BtnAllClear_CopyFilesClick(QObject *Sender)
{
    listOf(Sender).removeAll();
}

void TFanfileMainForm::RadioGroupCopyFilesItemClick(QObject *)
{
    // Runs once per switch, for the radio button that was turned on.
    m_sources->viewChosen();
}

void TFanfileMainForm::ShowFileSizes(const QString &Path, int Index, bool AddToTotal)
{
    m_sources->showFileSizes(Path, Index, AddToTotal);
}

void TFanfileMainForm::BtnCancelGettingFileSizeClick(QObject *)
{
    m_sources->cancelGathering();
}

// Destination list.

void TFanfileMainForm::AddPasteFoldas(const QStringList &Paths)
{
    m_destinations->add(Paths);
}

void TFanfileMainForm::BtnAddPasteFoldasClick(QObject *)
{
    m_destinations->addFolders();
}

void TFanfileMainForm::DropFileTargetToPasteFoldasDrop(const QStringList &paths)
{
    m_destinations->add(paths);
}

void TFanfileMainForm::ListBoxPasteFoldasClick(QObject *)
{
    // The command buttons depend on both lists, so their rule is applied again when the selection
    // changes.
    m_commands->applyCommandRule();
}

void TFanfileMainForm::ListBoxPasteFoldasMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int X,
                                                   int Y)
{
    // Every mouse button and modifier is treated alike; the position is relative to the list's
    // viewport.
    m_destinations->mouseDown(X, Y);
}

void TFanfileMainForm::CheckBoxPasteSelectedFoldasClick(QObject *)
{
    m_commands->selectedOnlySwitched(*m_destinations);
}

// The copy run and the move run.

void TFanfileMainForm::BtnCopyClick(QObject *Sender)
{
    // True for a click on BtnCopy and for a copy from the execute tab, which passes the same
    // button.
    m_runner->copy(Sender == ui->BtnCopy);
}

void TFanfileMainForm::BtnMoveClick(QObject *Sender)
{
    // No auto-copy pass from the copies to the deletion of their sources:
    // the deletion goes by what the run copied, which a pass could replace.
    const AutoCopyWatch::Hold noPass(m_autoCopy->watch());
    // The hold is a local object, so it lasts until the whole move has returned and is released on
    // an exception too. The flag is false for BtnMove, which both the click and the execute tab
    // pass.
    m_runner->move(Sender == ui->BtnCopy);
}

bool TFanfileMainForm::CopyOneFile(const QString &Source, const QString &Target)
{
    return m_runner->copyOneFile(Source, Target);
}

// Saved operations.

void TFanfileMainForm::BtnSaveConfigClick(QObject *)
{
    m_saveLoad->save();
}

void TFanfileMainForm::BtnLoadConfigClick(QObject *)
{
    m_saveLoad->loadChosen();
}

void TFanfileMainForm::LoadConfig(const QString &FileName)
{
    // Serves the execute tab's load callback, which supplies the path; BtnLoadConfigClick lets the
    // panel find the file.
    m_saveLoad->load(FileName);
}

void TFanfileMainForm::ListViewDoCopySelectItem(QTreeWidgetItem *, bool)
{
    // The arguments are ignored and the tab looks at its own state. Moving from one row to another
    // gets here twice, once for each row.
    m_executeTab->selectionChanged();
}

void TFanfileMainForm::BtnDoCopyClick(QObject *Sender)
{
    // The flag means move: BtnDoMove gives true, BtnDoCopy false. The tab's run callback then
    // leads to BtnMoveClick or BtnCopyClick.
    m_executeTab->runSelected(Sender == ui->BtnDoMove);
}

void TFanfileMainForm::BtnLoadDoCopyConfigClick(QObject *)
{
    m_executeTab->loadSelected();
}

void TFanfileMainForm::BtnDeleteConfigClick(QObject *Sender)
{
    // One handler for two buttons; true asks for the variant that includes the file.
    m_executeTab->deleteSelected(Sender == ui->BtnDeleteConfigWithFile);
}

void TFanfileMainForm::BtnDeleteAllConfigClick(QObject *Sender)
{
    m_executeTab->deleteAll(Sender == ui->BtnDeleteAllConfigWithFile);
}

// Auto-copy watch.

void TFanfileMainForm::CheckBoxAutoCopyClick(QObject *)
{
    // Bound to toggled, so a change made by the program gets here as well as a click.
    m_autoCopy->switched();
}

void TFanfileMainForm::Timer1Timer(QObject *)
{
    m_autoCopy->tick();
}

// Send To, help and About.

void TFanfileMainForm::BtnAddToSendToClick(QObject *)
{
    m_sendTo->add();
}

void TFanfileMainForm::BtnDeleteFromSendToClick(QObject *)
{
    m_sendTo->remove();
}

void TFanfileMainForm::MenuHelpClick(QObject *)
{
    // Whether the opener then shows it is the desktop's to report; that
    // nothing can open it at all (no opener installed) is ours.
    const QString path = helpFilePath(QCoreApplication::applicationDirPath());
    // fromLocalFile makes a proper file URL of the path, so blanks and special characters in the
    // folder name survive.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        m_messages.showMessage(helpNotOpenedText(QDir::toNativeSeparators(path)));
}

void TFanfileMainForm::MenuVersionClick(QObject *)
{
    // The pointer stays null until setVersionForm is called, because the version window is created
    // after this one. exec returns when that window is closed.
    if (VersionForm)
        VersionForm->exec();
}

void TFanfileMainForm::MenuOptionsClick(QObject *)
{
    // Both items are read whichever one was clicked, so the runner and the file get the complete
    // pair.
    RunOptions options;
    options.verify = ui->MenuVerify->isChecked();
    options.checksums = ui->MenuWriteChecksums->isChecked();
    // The runner is told before the file is written, so the choice holds for the next run without
    // depending on the write.
    m_runner->setOptions(options);
    // Must be the path that FormCreate reads, or the choice would be lost at the next start.
    options.write(DataFolda + platform::pathSeparator() + QStringLiteral("Config.ini"));
}

// For the other windows and for inspection.

void TFanfileMainForm::setCopyingForm(TCopyingForm *form)
{
    // The runner keeps the progress window, and copyingForm asks it for the pointer, so the main
    // window has no second copy to keep in step.
    m_runner->setProgressWindow(form);
}

TCopyingForm *TFanfileMainForm::copyingForm() const
{
    return m_runner->progressWindow();
}

const SizeGathering &TFanfileMainForm::sizeGathering() const
{
    // Hands out a reference into the area, so a caller must not keep it beyond the window's life.
    return m_sources->sizes();
}

qint64 TFanfileMainForm::totalFileSize() const
{
    return m_sources->totalFileSize();
}

const QList<QIcon> &TFanfileMainForm::fileIcons() const
{
    return m_sources->fileIcons();
}

const QList<bool> &TFanfileMainForm::isNoCopyed() const
{
    return m_runner->isNoCopyed();
}

const RunSummary &TFanfileMainForm::lastRun() const
{
    return m_runner->lastRun();
}

AutoCopyWatch &TFanfileMainForm::autoCopy()
{
    // The same watch that BtnMoveClick holds during a move.
    return m_autoCopy->watch();
}
