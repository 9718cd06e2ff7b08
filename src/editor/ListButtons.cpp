// The four buttons shared by the source list and the destination list: the
// source list's own button as sender acts on the source list, any other
// sender on the destination list.
#include "app/Messages.h"
#include "app/TFanfileMainForm.h"
#include "ui_TFanfileMainForm.h"

#include <QSignalBlocker>

namespace {

// Selects or deselects every row of the source list (`sources`) or every
// entry of the destination list as one change of selection: the list reports
// each row that changes, first to last, and the size view is refreshed once.
void selectAll(Ui::TFanfileMainForm *ui, bool sources, bool selected)
{
    QAbstractItemView *list = sources ? static_cast<QAbstractItemView *>(ui->ListViewCopyFiles)
                                      : static_cast<QAbstractItemView *>(ui->ListBoxPasteFoldas);
    if (selected)
        list->selectAll();
    else
        list->clearSelection();
}

} // namespace

void TFanfileMainForm::BtnAllSelect_CopyFilesClick(QObject *Sender)
{
    selectAll(ui.get(), Sender == ui->BtnAllSelect_CopyFiles, true);
    ApplyCommandRule();
}

void TFanfileMainForm::BtnClearSelection_CopyFilesClick(QObject *Sender)
{
    selectAll(ui.get(), Sender == ui->BtnClearSelection_CopyFiles, false);
    ApplyCommandRule();
}

void TFanfileMainForm::BtnClear_CopyFilesClick(QObject *Sender)
{
    if (Sender == ui->BtnClear_CopyFiles) {
        QTreeWidget *list = ui->ListViewCopyFiles;
        if (!SourceHasSelection()) {
            m_messages.showMessage(
                QStringLiteral("登録削除するファイル/フォルダを選択してください。"));
            return;
        }
        {
            // Removing rows is no change of selection the user made.
            const QSignalBlocker quiet(list->selectionModel());
            for (int i = list->topLevelItemCount() - 1; i >= 0; --i) {
                if (list->topLevelItem(i)->isSelected())
                    delete list->takeTopLevelItem(i);
            }
        }
        list->viewport()->update();
        m_events.pumpNow();
        if (ShowsSizes())
            RadioGroupCopyFilesItemClick(ui->RadioGroupCopyFilesItem);
    } else {
        QListWidget *list = ui->ListBoxPasteFoldas;
        if (!DestinationHasSelection()) {
            m_messages.showMessage(QStringLiteral("登録削除するフォルダを選択してください。"));
            return;
        }
        const QSignalBlocker quiet(list->selectionModel());
        for (int i = list->count() - 1; i >= 0; --i) {
            if (list->item(i)->isSelected())
                delete list->takeItem(i);
        }
        list->viewport()->update();
    }
    ApplyCommandRule();
    ApplySaveRule();
}

void TFanfileMainForm::BtnAllClear_CopyFilesClick(QObject *Sender)
{
    if (Sender == ui->BtnAllClear_CopyFiles) {
        {
            const QSignalBlocker quiet(ui->ListViewCopyFiles->selectionModel());
            clearSourceList();
        }
        if (ShowsSizes())
            RadioGroupCopyFilesItemClick(ui->RadioGroupCopyFilesItem);
    } else {
        const QSignalBlocker quiet(ui->ListBoxPasteFoldas->selectionModel());
        ui->ListBoxPasteFoldas->clear();
    }
    ui->BtnCopy->setEnabled(false);
    ui->BtnMove->setEnabled(false);
    ui->BtnSaveConfig->setEnabled(false);
}
