// The second column of the source list: last-write times or sizes, with the
// total of the sizes and a gathering that can be cancelled.
#include "app/TFanfileMainForm.h"
#include "editor/SizeText.h"
#include "platform/FileSystem.h"
#include "platform/LocaleText.h"
#include "platform/FolderSize.h"
#include "ui_TFanfileMainForm.h"

#include <QCoreApplication>

namespace {

const QString AtLeast = QStringLiteral("以上");

} // namespace

bool TFanfileMainForm::ShowsSizes() const
{
    return ui->RadioGroupCopyFilesItem_1->isChecked();
}

void TFanfileMainForm::RadioGroupCopyFilesItemClick(QObject *)
{
    QTreeWidget *list = ui->ListViewCopyFiles;

    if (!ShowsSizes()) {
        // A date view asked for while sizes are gathered ends that gathering
        // the way its Cancel button does.
        if (GatheringSizes)
            StopGettingFileSize = true;
        list->headerItem()->setText(1, QStringLiteral("更新日時"));
        list->headerItem()->setTextAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
        ui->LblTotalSize->hide();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = list->topLevelItem(i);
            item->setTextAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
            const QDateTime modified = platform::lastWriteTime(item->text(0));
            if (modified.isValid())
                item->setText(1, platform::dateTimeText(modified));
        }
        return;
    }

    // Rows may be removed or added while a gathering lets events run; the
    // running gathering then starts over instead of nesting a second one,
    // so the total is always that of one whole pass.
    if (GatheringSizes) {
        RegatherSizes = true;
        return;
    }
    GatheringSizes = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{GatheringSizes};

    list->headerItem()->setText(1, QStringLiteral("ファイルサイズ"));
    list->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);

    QList<int> rows;
    do {
        RegatherSizes = false;
        TotalFileSize = 0;
        rows.clear();
        if (list->topLevelItemCount() == 0) {
            // Also when a pass started over after every row was removed.
            ui->LblGettingFileSize->hide();
            ui->BtnCancelGettingFileSize->hide();
            break;
        }

        ui->LblFileSizeMsg->hide();
        ui->LblGettingFileSize->show();
        ui->BtnCancelGettingFileSize->show();
        ui->BtnCancelGettingFileSize->setEnabled(true);
        QCoreApplication::processEvents();
        if (RegatherSizes)
            continue;

        // The selected rows, or all when none is selected.
        const bool selectedOnly = SourceHasSelection();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            if (!selectedOnly || list->topLevelItem(i)->isSelected())
                rows.append(i);
        }
        for (int row : std::as_const(rows)) {
            ShowFileSizes(list->topLevelItem(row)->text(0), row, true);
            if (RegatherSizes)
                break;
            if (StopGettingFileSize) {
                // Cancelled between rows: back to the dates, like a cancel
                // inside a folder, rather than leaving the busy notice up.
                if (ShowsSizes()) {
                    ui->RadioGroupCopyFilesItem_0->setChecked(true);
                    ui->LblGettingFileSize->hide();
                    ui->BtnCancelGettingFileSize->hide();
                    ui->LblTotalSize->hide();
                    ui->LblFileSizeMsg->show();
                }
                StopGettingFileSize = false;
                return;
            }
        }
        if (RegatherSizes)
            continue;
        ui->LblGettingFileSize->hide();
        ui->BtnCancelGettingFileSize->hide();
    } while (RegatherSizes);

    QString total = QStringLiteral("合計:") + byteCountText(TotalFileSize);
    for (int row : std::as_const(rows)) {
        if (list->topLevelItem(row)->text(1).contains(AtLeast)) {
            total += AtLeast;
            break;
        }
    }
    ui->LblTotalSize->setText(total);
    ui->LblTotalSize->adjustSize();

    QCoreApplication::processEvents();
    ui->LblTotalSize->move(list->x() + list->width() - ui->LblTotalSize->width(),
                           ui->LblTotalSize->y());
    ui->LblTotalSize->show();
    ui->LblFileSizeMsg->show();
}

void TFanfileMainForm::ShowFileSizes(const QString &Path, int Index, bool AddToTotal)
{
    const platform::FolderSize size = platform::folderSize(Path, [this] {
        QCoreApplication::processEvents();
        return !StopGettingFileSize && !RegatherSizes;
    });
    if (size.cancelled) {
        if (RegatherSizes)
            return; // the rows may have changed; the pass starts over
        // Cancelled inside a folder: back to the dates.
        ui->RadioGroupCopyFilesItem_0->setChecked(true); // applies the date view
        RadioGroupCopyFilesItemClick(ui->RadioGroupCopyFilesItem);
        ui->LblGettingFileSize->hide();
        ui->BtnCancelGettingFileSize->hide();
        ui->LblTotalSize->hide();
        ui->LblFileSizeMsg->show();
        return;
    }

    QTreeWidgetItem *item = ui->ListViewCopyFiles->topLevelItem(Index);
    if (!item)
        return;
    item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(1, byteCountText(size.bytes) + (size.capped ? AtLeast : QString()));
    if (size.capped)
        IsFileSizeMax = true;
    if (AddToTotal)
        TotalFileSize += size.bytes;
}

void TFanfileMainForm::BtnCancelGettingFileSizeClick(QObject *)
{
    StopGettingFileSize = true;
    ui->BtnCancelGettingFileSize->setEnabled(false);
}
