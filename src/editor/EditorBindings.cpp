// Signals of the settings tab's lists that carry more than a click.
#include "app/TFanfileMainForm.h"
#include "controls/TFileDropTarget.h"
#include "editor/PasteFoldaDelegate.h"
#include "ui_TFanfileMainForm.h"

#include <QMouseEvent>

void TFanfileMainForm::bindEditorHandlers()
{
    // Each row whose selected state changes reaches the selection handler.
    connect(ui->ListViewCopyFiles->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &deselected) {
                runHandler(m_messages, [&] {
                    // One change of selection refreshes the size view once.
                    SizeGathering::Hold hold(m_sizes);
                    for (const QModelIndex &index : deselected.indexes()) {
                        if (index.column() == 0)
                            ListViewCopyFilesSelectItem(
                                ui->ListViewCopyFiles->topLevelItem(index.row()), false);
                    }
                    for (const QModelIndex &index : selected.indexes()) {
                        if (index.column() == 0)
                            ListViewCopyFilesSelectItem(
                                ui->ListViewCopyFiles->topLevelItem(index.row()), true);
                    }
                    if (hold.release())
                        RadioGroupCopyFilesItemClick(ui->RadioGroupCopyFilesItem);
                });
            });
    connect(DropFileTargetToCopyFiles, &TFileDropTarget::dropped, this,
            [this](const QStringList &paths) {
                runHandler(m_messages, [&] { DropFileTargetToCopyFilesDrop(paths); });
            });
    connect(DropFileTargetToPasteFoldas, &TFileDropTarget::dropped, this,
            [this](const QStringList &paths) {
                runHandler(m_messages, [&] { DropFileTargetToPasteFoldasDrop(paths); });
            });
    connect(ui->ListBoxPasteFoldas, &QListWidget::itemSelectionChanged, this, [this] {
        runHandler(m_messages, [&] { ListBoxPasteFoldasClick(ui->ListBoxPasteFoldas); });
    });
    // The radio group reports a change of its item, whoever makes it.
    for (QRadioButton *item : {ui->RadioGroupCopyFilesItem_0, ui->RadioGroupCopyFilesItem_1}) {
        connect(item, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                runHandler(m_messages,
                           [&] { RadioGroupCopyFilesItemClick(ui->RadioGroupCopyFilesItem); });
        });
    }

    connect(ui->BtnCancelGettingFileSize, &QPushButton::clicked, this, [this] {
        runHandler(m_messages,
                   [&] { BtnCancelGettingFileSizeClick(ui->BtnCancelGettingFileSize); });
    });

    // Owner-drawn rows in the list's own font, as designed.
    QListWidget *pasteFoldas = ui->ListBoxPasteFoldas;
    pasteFoldas->setItemDelegate(new PasteFoldaDelegate(pasteFoldas->font(), 1000, pasteFoldas));
    pasteFoldas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pasteFoldas->viewport()->installEventFilter(this);
}

bool TFanfileMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->ListBoxPasteFoldas->viewport() &&
        event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        const QPoint at = press->position().toPoint();
        runHandler(m_messages, [&] {
            ListBoxPasteFoldasMouseDown(press->button(), press->modifiers(), at.x(), at.y());
        });
    }
    return QMainWindow::eventFilter(watched, event);
}
