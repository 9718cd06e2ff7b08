// The second column of the source list: last-write times or sizes, with the
// total of the sizes and a gathering that can be cancelled.
#include "app/TFanfileMainForm.h"
#include "editor/SizeLabels.h"
#include "editor/SizeText.h"
#include "platform/FileSystem.h"
#include "platform/FolderSize.h"
#include "platform/LocaleText.h"
#include "ui_TFanfileMainForm.h"

namespace {

const QString AtLeast = QStringLiteral("以上");

// The header and every cell of the second column, measured or not.
void alignColumn(QTreeWidget *list, Qt::Alignment alignment)
{
    list->headerItem()->setTextAlignment(1, alignment | Qt::AlignVCenter);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setTextAlignment(1, alignment | Qt::AlignVCenter);
}

} // namespace

void showBusyIndicator(Ui::TFanfileMainForm *ui)
{
    ui->LblFileSizeMsg->hide();
    ui->LblGettingFileSize->show();
    ui->BtnCancelGettingFileSize->show();
    ui->BtnCancelGettingFileSize->setEnabled(true);
}

void showSizeNote(Ui::TFanfileMainForm *ui)
{
    ui->LblGettingFileSize->hide();
    ui->BtnCancelGettingFileSize->hide();
    ui->LblFileSizeMsg->show();
}

bool TFanfileMainForm::ShowsSizes() const
{
    return ui->RadioGroupCopyFilesItem_1->isChecked();
}

void TFanfileMainForm::RadioGroupCopyFilesItemClick(QObject *)
{
    if (ShowsSizes()) {
        if (m_sizes.request())
            GatherSizes();
        return;
    }

    // The date view. A running gathering sees it after its turn and ends.
    QTreeWidget *list = ui->ListViewCopyFiles;
    list->headerItem()->setText(1, QStringLiteral("更新日時"));
    alignColumn(list, Qt::AlignLeft);
    ui->LblTotalSize->hide();
    showSizeNote(ui.get());
    m_sizes.dropStop();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = list->topLevelItem(i);
        const QDateTime modified = platform::lastWriteTime(item->text(0));
        if (modified.isValid())
            item->setText(1, platform::dateTimeText(modified));
    }
}

void TFanfileMainForm::GatherSizes()
{
    QTreeWidget *list = ui->ListViewCopyFiles;
    m_sizes.begin();
    struct End {
        SizeGathering &sizes;
        ~End() { sizes.end(); }
    } end{m_sizes};

    // After each turn: the date view may have been chosen (its handler has
    // already shown it), or Cancel pressed (back to the dates).
    const auto ended = [this] {
        if (ShowsSizes() && !m_sizes.StopGettingFileSize)
            return false;
        if (ShowsSizes())
            ui->RadioGroupCopyFilesItem_0->setChecked(true); // applies the date view
        ui->LblTotalSize->hide();
        showSizeNote(ui.get());
        return true;
    };

    // A pass measures the rows as they are when it begins; a refresh asked
    // for during any of its turns, the last one included, makes it start
    // over, so the total shown is always that of one whole pass.
    QList<int> rows;
    for (;;) {
        m_sizes.beginPass();
        rows.clear();
        list->headerItem()->setText(1, QStringLiteral("ファイルサイズ"));
        alignColumn(list, Qt::AlignRight);
        if (list->topLevelItemCount() > 0) {
            showBusyIndicator(ui.get());
            m_events.pumpNow();
            if (ended())
                return;
            if (m_sizes.startOver())
                continue;

            // The selected rows, or all when none is selected.
            const bool selectedOnly = SourceHasSelection();
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                if (!selectedOnly || list->topLevelItem(i)->isSelected())
                    rows.append(i);
            }
            for (int row : std::as_const(rows)) {
                ShowFileSizes(list->topLevelItem(row)->text(0), row, true);
                if (ended())
                    return;
                if (m_sizes.startOver())
                    break;
            }
            if (m_sizes.startOver())
                continue;
        }
        ui->LblGettingFileSize->hide();
        ui->BtnCancelGettingFileSize->hide();

        QString total = QStringLiteral("合計:") + byteCountText(m_sizes.TotalFileSize);
        for (int row : std::as_const(rows)) {
            if (list->topLevelItem(row)->text(1).contains(AtLeast)) {
                total += AtLeast;
                break;
            }
        }
        ui->LblTotalSize->setText(total);
        ui->LblTotalSize->adjustSize();

        m_events.pumpNow();
        if (ended())
            return;
        if (!m_sizes.startOver())
            break;
    }

    ui->LblTotalSize->move(list->x() + list->width() - ui->LblTotalSize->width(),
                           ui->LblTotalSize->y());
    ui->LblTotalSize->show();
    ui->LblFileSizeMsg->show();
}

void TFanfileMainForm::ShowFileSizes(const QString &Path, int Index, bool AddToTotal)
{
    // A folder walk stops at the turn after which the gathering ends or
    // starts over; its caller answers that.
    const platform::FolderSize size = platform::folderSize(Path, [this] {
        m_events.pumpNow();
        return ShowsSizes() && !m_sizes.StopGettingFileSize && !m_sizes.startOver();
    });
    if (size.cancelled || !ShowsSizes())
        return;
    QTreeWidgetItem *item = ui->ListViewCopyFiles->topLevelItem(Index);
    if (!item || item->text(0) != Path)
        return;
    item->setText(1, byteCountText(size.bytes) + (size.capped ? AtLeast : QString()));
    if (size.capped)
        m_sizes.IsFileSizeMax = true;
    if (AddToTotal)
        m_sizes.TotalFileSize += size.bytes;
}

void TFanfileMainForm::BtnCancelGettingFileSizeClick(QObject *)
{
    m_sizes.stop();
    ui->BtnCancelGettingFileSize->setEnabled(false);
}
