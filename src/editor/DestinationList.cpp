// The destination list: registering folders, its click and mouse handling
// and its "selected only" check box.
#include "app/Messages.h"
#include "app/TFanfileMainForm.h"
#include "editor/RowCaptions.h"
#include "platform/FileSystem.h"
#include "ui_TFanfileMainForm.h"

void TFanfileMainForm::AddPasteFoldas(const QStringList &Paths)
{
    QListWidget *list = ui->ListBoxPasteFoldas;
    list->setUpdatesEnabled(false);
    struct ResumePainting {
        QListWidget *list;
        ~ResumePainting() { list->setUpdatesEnabled(true); }
    } resume{list};

    // Against the entries as they are: a handler reached while a message is
    // open may add or remove entries.
    RowCaptions entries(*list->model());

    for (const QString &path : Paths) {
        // The existence test comes first: a folder deleted since it was
        // listed is reported as missing, not as a duplicate.
        if (!platform::directoryExists(path)) {
            m_messages.showMessage(Messages::quoted(path) +
                                   QStringLiteral("というフォルダは存在しません。"));
            continue;
        }
        if (entries.contains(path)) {
            m_messages.showMessage(Messages::quoted(path) +
                                   QStringLiteral("は既に登録されています。"));
            continue;
        }
        list->addItem(path);
        entries.appended(path);
    }

    list->setUpdatesEnabled(true);
    ApplyCommandRule();
    ApplySaveRule();
}

void TFanfileMainForm::BtnAddPasteFoldasClick(QObject *)
{
    const QStringList folders =
        m_messages.pickFolders(this, QStringLiteral("コピー先フォルダの追加-Fanfile"));
    if (!folders.isEmpty())
        AddPasteFoldas(folders);
}

void TFanfileMainForm::DropFileTargetToPasteFoldasDrop(const QStringList &paths)
{
    AddPasteFoldas(paths);
}

void TFanfileMainForm::ListBoxPasteFoldasClick(QObject *)
{
    ApplyCommandRule();
}

void TFanfileMainForm::ListBoxPasteFoldasMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int X,
                                                   int Y)
{
    QListWidget *list = ui->ListBoxPasteFoldas;
    if (!DestinationHasSelection())
        return;
    if (list->itemAt(X, Y))
        return; // the list's own selection handling applies
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(false);
    // The list reports the clearing as a selection change, so Copy and Move
    // follow the final selection.
}

void TFanfileMainForm::CheckBoxPasteSelectedFoldasClick(QObject *)
{
    if (ui->CheckBoxPasteSelectedFoldas->isChecked()) {
        if (!DestinationHasSelection()) {
            ui->BtnCopy->setEnabled(false);
            ui->BtnMove->setEnabled(false);
        }
    } else if (ui->ListViewCopyFiles->topLevelItemCount() > 0 &&
               ui->ListBoxPasteFoldas->count() > 0 &&
               !(ui->CheckBoxCopySelectedFiles->isChecked() && !SourceHasSelection())) {
        ui->BtnCopy->setEnabled(true);
        ui->BtnMove->setEnabled(true);
    }
}
