// Signals of the settings tab's lists that carry more than a click.
#include "app/TFanfileMainForm.h"
#include "controls/TFileDropTarget.h"
#include "editor/PasteFoldaDelegate.h"
#include "ui_TFanfileMainForm.h"

#include <QMouseEvent>
#include <QShortcut>

// Needs the controls and drop targets to exist, and is meant for a single call: a second one would
// bind the handlers again and give each list another Delete shortcut.
void TFanfileMainForm::bindEditorHandlers()
{
    // Each row whose selected state changes reaches the selection handler.
    m_handlers.bind(ui->ListViewCopyFiles->selectionModel(), &QItemSelectionModel::selectionChanged,
                    this, [this](const QItemSelection &selected, const QItemSelection &deselected) {
                        ListViewCopyFilesSelectionChanged(selected, deselected);
                    });
    m_handlers.bind(DropFileTargetToCopyFiles, &TFileDropTarget::dropped, this,
                    [this](const QStringList &paths) { DropFileTargetToCopyFilesDrop(paths); });
    m_handlers.bind(DropFileTargetToPasteFoldas, &TFileDropTarget::dropped, this,
                    [this](const QStringList &paths) { DropFileTargetToPasteFoldasDrop(paths); });
    bind(ui->ListBoxPasteFoldas, &QListWidget::itemSelectionChanged,
         &TFanfileMainForm::ListBoxPasteFoldasClick);
    // The radio group reports a change of its item, whoever makes it.
    for (QRadioButton *item : {ui->RadioGroupCopyFilesItem_0, ui->RadioGroupCopyFilesItem_1}) {
        // Switching the pair toggles both buttons, one off and one on. Acting only on the one that
        // goes on runs the handler once per switch.
        m_handlers.bind(item, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                RadioGroupCopyFilesItemClick(ui->RadioGroupCopyFilesItem);
        });
    }
    bind(ui->BtnCancelGettingFileSize, &QPushButton::clicked,
         &TFanfileMainForm::BtnCancelGettingFileSizeClick);

    // Delete in a list does what the list's "登録削除" button does.
    const auto deleteKey = [this](QAbstractItemView *list, QPushButton *button) {
        auto *key = new QShortcut(QKeySequence(Qt::Key_Delete), list);
        // The key works only while the list itself has the focus, so the two Delete shortcuts of
        // one window do not clash.
        key->setContext(Qt::WidgetShortcut);
        // The handler picks its list by the sender, so the button is passed as if it had been
        // clicked. With the shortcut as sender, both keys would act on the destination list.
        m_handlers.bind(key, &QShortcut::activated, this,
                        [this, button] { BtnClear_CopyFilesClick(button); });
    };
    deleteKey(ui->ListViewCopyFiles, ui->BtnClear_CopyFiles);
    deleteKey(ui->ListBoxPasteFoldas, ui->BtnClear_PasteFoldas);

    // Owner-drawn rows in the list's own font, as designed.
    QListWidget *pasteFoldas = ui->ListBoxPasteFoldas;
    pasteFoldas->setItemDelegate(new PasteFoldaDelegate(pasteFoldas->font(), 1000, pasteFoldas));
    pasteFoldas->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Mouse presses of a scrolling view arrive at its viewport, so the filter has to sit there and
    // not on the list.
    pasteFoldas->viewport()->installEventFilter(this);
}

bool TFanfileMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the press before the list does: a press on empty space first clears the
    // selection, then the event goes on to the list, because the base class result is returned and
    // the press is not consumed.
    if (watched == ui->ListBoxPasteFoldas->viewport() &&
        event->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(event);
        // Viewport coordinates, which itemAt() in the handler expects.
        const QPoint at = press->position().toPoint();
        m_handlers.run([&] {
            ListBoxPasteFoldasMouseDown(press->button(), press->modifiers(), at.x(), at.y());
        });
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFanfileMainForm::ListViewCopyFilesSelectionChanged(const QItemSelection &selected,
                                                         const QItemSelection &deselected)
{
    // One change of selection refreshes the size view once.
    SizeGathering::Hold hold(m_sizes);
    for (const QModelIndex &index : deselected.indexes()) {
        // A selection holds an index for each column. Taking column 0 alone reports a row once: a
        // selected row of three columns gives one call, not three.
        if (index.column() == 0)
            ListViewCopyFilesSelectItem(ui->ListViewCopyFiles->topLevelItem(index.row()), false);
    }
    for (const QModelIndex &index : selected.indexes()) {
        if (index.column() == 0)
            ListViewCopyFilesSelectItem(ui->ListViewCopyFiles->topLevelItem(index.row()), true);
    }
    // Comes after both loops, so the handler works with the final selection and runs at most once
    // here.
    if (hold.release())
        RadioGroupCopyFilesItemClick(ui->RadioGroupCopyFilesItem);
}
