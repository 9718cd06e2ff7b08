// The source list: registering files and folders, the selection handler and
// the command enabling rule.
#include "app/Messages.h"
#include "app/TFanfileMainForm.h"
#include "editor/RowCaptions.h"
#include "editor/SizeLabels.h"
#include "platform/FileSystem.h"
#include "platform/LocaleText.h"
#include "ui_TFanfileMainForm.h"

#include <QFileIconProvider>
#include <QFileInfo>

namespace {

// The row's entry in the icon cache.
constexpr int ImageIndexRole = Qt::UserRole + 1;

} // namespace

void TFanfileMainForm::AddCopyFiles(const QStringList &paths)
{
    QTreeWidget *list = ui->ListViewCopyFiles;

    // 1. New rows join a list without a selection.
    if (list->topLevelItemCount() > 0 && SourceHasSelection()) {
        ItemSelectChangeByAdd = true;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setSelected(false);
        ItemSelectChangeByAdd = false;
    }

    // 2. Painting is held off for the whole add, and resumed however it ends.
    list->setUpdatesEnabled(false);
    struct ResumePainting {
        QTreeWidget *list;
        ~ResumePainting() { list->setUpdatesEnabled(true); }
    } resume{list};

    // 3.
    if (ShowsSizes()) {
        showBusyIndicator(ui.get());
        m_events.pumpNow();
    }

    // The exact, case-sensitive duplicate test, against the rows as they are
    // after each turn and each message.
    RowCaptions captions(*list->model());
    static const QFileIconProvider iconProvider;
    for (const QString &path : paths) {
        if (captions.contains(path)) {
            m_messages.showMessage(Messages::quoted(path) +
                                   QStringLiteral("は既に登録されています。"));
            continue;
        }
        if (!platform::fileExists(path) && !platform::directoryExists(path)) {
            m_messages.showMessage(Messages::quoted(path) + QStringLiteral("は存在しません。"));
            continue;
        }

        const QIcon icon = iconProvider.icon(QFileInfo(path));
        FileIcons.append(icon);
        FileIconsCount = static_cast<qint32>(FileIcons.size());

        // The row is complete before it joins the list.
        auto *item = new QTreeWidgetItem;
        item->setText(0, path);
        if (ShowsSizes()) {
            item->setText(1, QStringLiteral("?"));
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        } else {
            const QDateTime modified = platform::lastWriteTime(path);
            item->setText(1, modified.isValid() ? platform::dateTimeText(modified) : QString());
            item->setTextAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
        }
        item->setData(0, ImageIndexRole, FileIconsCount - 1);
        item->setIcon(0, icon);
        list->addTopLevelItem(item);
        captions.appended(path);

        m_events.pump();
    }

    // 5.
    list->setUpdatesEnabled(true);

    // 6. The view may have changed during the add; a running gathering
    // (this add ran inside one of its turns) is asked to start over and sees
    // to the labels and to a Cancel itself.
    if (ShowsSizes() && (list->topLevelItemCount() > 0 || m_sizes.isGathering())) {
        RadioGroupCopyFilesItemClick(ui->RadioGroupCopyFilesItem);
    } else if (!m_sizes.isGathering()) {
        // No gathering follows: no indicator stays up and no Cancel pressed
        // during the add stops the next one.
        showSizeNote(ui.get());
        m_sizes.dropStop();
    }

    // 7.
    ApplyCommandRule();
    ApplySaveRule();
}

void TFanfileMainForm::BtnAddCopyFilesClick(QObject *)
{
    const QStringList files =
        m_messages.openFiles(this, QStringLiteral("コピー元ファイルの追加-Fanfile"), QString());
    if (!files.isEmpty())
        AddCopyFiles(files);
}

void TFanfileMainForm::BtnAddCopyFoldasClick(QObject *)
{
    const QStringList folders =
        m_messages.pickFolders(this, QStringLiteral("コピー元フォルダの追加-Fanfile"));
    if (folders.isEmpty())
        return;
    for (const QString &folder : folders) {
        if (platform::isRootPath(folder)) {
            m_messages.showMessage(QStringLiteral("ドライブは追加できません。"));
            return;
        }
    }
    AddCopyFiles(folders);
}

void TFanfileMainForm::DropFileTargetToCopyFilesDrop(const QStringList &paths)
{
    AddCopyFiles(paths);
}

void TFanfileMainForm::CheckBoxCopySelectedFilesClick(QObject *)
{
    if (ui->CheckBoxCopySelectedFiles->isChecked()) {
        if (!SourceHasSelection()) {
            ui->BtnCopy->setEnabled(false);
            ui->BtnMove->setEnabled(false);
        }
    } else if (ui->ListViewCopyFiles->topLevelItemCount() > 0 &&
               ui->ListBoxPasteFoldas->count() > 0 &&
               !(ui->CheckBoxPasteSelectedFoldas->isChecked() && !DestinationHasSelection())) {
        ui->BtnCopy->setEnabled(true);
        ui->BtnMove->setEnabled(true);
    }
}

void TFanfileMainForm::ListViewCopyFilesSelectItem(QTreeWidgetItem *, bool)
{
    ApplyCommandRule();
    if (ShowsSizes() && !ItemSelectChangeByAdd)
        RadioGroupCopyFilesItemClick(ui->RadioGroupCopyFilesItem);
}

void TFanfileMainForm::ApplyCommandRule()
{
    const bool enabled =
        ui->ListViewCopyFiles->topLevelItemCount() > 0 && ui->ListBoxPasteFoldas->count() > 0 &&
        !(ui->CheckBoxCopySelectedFiles->isChecked() && !SourceHasSelection()) &&
        !(ui->CheckBoxPasteSelectedFoldas->isChecked() && !DestinationHasSelection());
    ui->BtnCopy->setEnabled(enabled);
    ui->BtnMove->setEnabled(ui->BtnCopy->isEnabled());
}

void TFanfileMainForm::ApplySaveRule()
{
    ui->BtnSaveConfig->setEnabled(ui->ListViewCopyFiles->topLevelItemCount() > 0 &&
                                  ui->ListBoxPasteFoldas->count() > 0);
}

bool TFanfileMainForm::SourceHasSelection() const
{
    return ui->ListViewCopyFiles->selectionModel()->hasSelection();
}

bool TFanfileMainForm::DestinationHasSelection() const
{
    return ui->ListBoxPasteFoldas->selectionModel()->hasSelection();
}

void TFanfileMainForm::clearSourceList()
{
    ui->ListViewCopyFiles->clear();
    FileIcons.clear();
    FileIconsCount = 0;
}
