// The execute tab: the list of saved operations, running one, loading one
// into the settings tab, and removing entries.
#include "app/Messages.h"
#include "app/TFanfileMainForm.h"
#include "platform/FileSystem.h"
#include "platform/LocaleText.h"
#include "ui_TFanfileMainForm.h"

namespace {

QString dateText(const OperationEntry &entry)
{
    return entry.modified.isValid() ? platform::dateTimeText(entry.modified) : QString();
}

QTreeWidgetItem *operationRow(const OperationEntry &entry)
{
    auto *row = new QTreeWidgetItem;
    row->setText(0, entry.name);
    row->setText(1, entry.path);
    row->setText(2, dateText(entry));
    return row;
}

// Brings the rows in line with the operation list's entries, keeping the
// selected row selected by its path without a selection change. True when
// the selected row is gone (another window removed it).
bool showEntries(QTreeWidget *list, const QList<OperationEntry> &entries)
{
    bool same = list->topLevelItemCount() == entries.size();
    for (int i = 0; same && i < entries.size(); ++i)
        same = list->topLevelItem(i)->text(1) == entries.at(i).path;
    if (same) {
        for (int i = 0; i < entries.size(); ++i)
            list->topLevelItem(i)->setText(2, dateText(entries.at(i)));
        return false;
    }
    const QList<QTreeWidgetItem *> selected = list->selectedItems();
    const QString selectedPath = selected.isEmpty() ? QString() : selected.constFirst()->text(1);
    QTreeWidgetItem *reselect = nullptr;
    const QSignalBlocker quiet(list->selectionModel());
    list->clear();
    for (const OperationEntry &entry : entries) {
        QTreeWidgetItem *row = operationRow(entry);
        list->addTopLevelItem(row);
        if (!reselect && !selectedPath.isEmpty() && entry.path == selectedPath)
            reselect = row;
    }
    if (reselect)
        list->setCurrentItem(reselect);
    return !selectedPath.isEmpty() && !reselect;
}

QString notDeletedText(const QStringList &paths)
{
    QStringList quoted;
    for (const QString &path : paths)
        quoted.append(Messages::quoted(path));
    return quoted.join(QLatin1Char(',')) +
           QStringLiteral("は設定ファイルではないため、削除しませんでした。");
}

} // namespace

void TFanfileMainForm::bindOperationHandlers()
{
    bind(ui->BtnSaveConfig, &QPushButton::clicked, &TFanfileMainForm::BtnSaveConfigClick);
    bind(ui->BtnLoadConfig, &QPushButton::clicked, &TFanfileMainForm::BtnLoadConfigClick);
    for (QPushButton *b : {ui->BtnDoCopy, ui->BtnDoMove})
        bind(b, &QPushButton::clicked, &TFanfileMainForm::BtnDoCopyClick);
    bind(ui->BtnLoadDoCopyConfig, &QPushButton::clicked,
         &TFanfileMainForm::BtnLoadDoCopyConfigClick);
    for (QPushButton *b :
         std::initializer_list<QPushButton *>{ui->BtnDeleteConfig, ui->BtnDeleteConfigWithFile})
        bind(b, &QPushButton::clicked, &TFanfileMainForm::BtnDeleteConfigClick);
    for (QPushButton *b : std::initializer_list<QPushButton *>{ui->BtnDeleteAllConfig,
                                                               ui->BtnDeleteAllConfigWithFile})
        bind(b, &QPushButton::clicked, &TFanfileMainForm::BtnDeleteAllConfigClick);
    m_handlers.bind(
        ui->ListViewDoCopy->selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this](const QItemSelection &selected, const QItemSelection &deselected) {
            for (const QModelIndex &index : deselected.indexes())
                if (index.column() == 0)
                    ListViewDoCopySelectItem(ui->ListViewDoCopy->topLevelItem(index.row()), false);
            for (const QModelIndex &index : selected.indexes())
                if (index.column() == 0)
                    ListViewDoCopySelectItem(ui->ListViewDoCopy->topLevelItem(index.row()), true);
        });
}

void TFanfileMainForm::LoadOperationList()
{
    m_operations.setConfigPath(DataFolda + platform::pathSeparator() +
                               QStringLiteral("Config.ini"));
    // A compaction that cannot be written is reported; the list still shows.
    m_handlers.run([this] { m_operations.load(); });
    for (const OperationEntry &entry : m_operations.entries())
        ui->ListViewDoCopy->addTopLevelItem(operationRow(entry));
    if (ui->ListViewDoCopy->topLevelItemCount() > 0) {
        ui->ListViewDoCopy->setCurrentItem(ui->ListViewDoCopy->topLevelItem(0));
        ui->PageControl1->setCurrentWidget(ui->TabSheetDoCopy);
    }
}

QTreeWidgetItem *TFanfileMainForm::selectedOperationRow() const
{
    const QList<QTreeWidgetItem *> selected = ui->ListViewDoCopy->selectedItems();
    return selected.isEmpty() ? nullptr : selected.constFirst();
}

void TFanfileMainForm::RecordSavedOperation(const QString &path)
{
    const int index = m_operations.indexOf(path);
    if (index >= 0) {
        m_operations.record(path);
        QTreeWidgetItem *row = ui->ListViewDoCopy->topLevelItem(index);
        row->setText(2, dateText(m_operations.entries().at(index)));
        if (row->isSelected() && ui->CheckBoxAutoCopy->isChecked())
            StopAutoCopy();
        return;
    }
    // The row goes first: it shows even when the operation list cannot be
    // written. Then the rows show what the file holds, another window's
    // entries included.
    ui->ListViewDoCopy->addTopLevelItem(operationRow(OperationEntry::of(path)));
    m_operations.record(path);
    if (showEntries(ui->ListViewDoCopy, m_operations.entries()))
        selectFirstOperation();
}

void TFanfileMainForm::ListViewDoCopySelectItem(QTreeWidgetItem *, bool)
{
    QTreeWidgetItem *selected = selectedOperationRow();
    const bool any = selected != nullptr;
    ui->BtnDoCopy->setEnabled(any);
    ui->BtnDoMove->setEnabled(any);
    ui->BtnLoadDoCopyConfig->setEnabled(any);
    if (ui->CheckBoxAutoCopy->isChecked())
        ui->CheckBoxAutoCopy->setChecked(false);
    Timer1->stop();
    ui->CheckBoxAutoCopy->setEnabled(any);
    if (any) {
        const QString name = Messages::quoted(selected->text(0));
        ui->CheckBoxAutoCopy->setText(
            name +
            QStringLiteral(
                "のコピー元ファイルが本ソフト起動中に変更されたら、自動的にコピーする。") +
            QLatin1Char('\n') + QLatin1Char('(') + name +
            QStringLiteral("のコピー元ファイル数合計が100個以下の場合)"));
    }
    ui->LblAutoCopyResult->clear();
}

void TFanfileMainForm::BtnDoCopyClick(QObject *Sender)
{
    // A click let through while this command loads its operation starts
    // nothing more.
    if (m_runningOperation)
        return;
    QTreeWidgetItem *row = selectedOperationRow();
    if (!row)
        return;
    const bool move = Sender == ui->BtnDoMove;
    const QString name = row->text(0);
    const QString path = row->text(1);
    if (!platform::fileExists(path)) {
        m_messages.showMessage(QStringLiteral("設定ファイルが見つかりません。"));
        return;
    }
    m_runningOperation = true;
    struct Running {
        bool &flag;
        ~Running() { flag = false; }
    } running{m_runningOperation};

    LoadConfig(path);
    ui->PageControl1->setCurrentWidget(ui->TabSheetSetting);
    m_events.pumpNow();

    const QString word = move ? QStringLiteral("[移動実行]") : QStringLiteral("[コピー実行]");
    if (!ui->BtnCopy->isEnabled()) {
        m_messages.showMessage(QStringLiteral("コピー元かコピー先のパスを選択してから") + word +
                               QStringLiteral("ボタンをクリックしてください。"));
        return;
    }
    ui->BtnDoCopy->setEnabled(false);
    ui->BtnDoMove->setEnabled(false);

    const bool confirmed =
        ui->CheckBoxNoMessage->isChecked() ||
        m_messages.messageBox(this,
                              (move ? QStringLiteral("移動操作") : QStringLiteral("コピー操作")) +
                                  Messages::quoted(name) + QStringLiteral("を実行しますか?"),
                              QMessageBox::Information,
                              Messages::Button::Yes | Messages::Button::No) ==
            Messages::Button::Yes;
    // A run that ends by an error ends this command too, and its buttons
    // stay disabled until the selection changes.
    if (confirmed) {
        if (move)
            BtnMoveClick(ui->BtnMove);
        else
            BtnCopyClick(ui->BtnCopy);
    }

    m_events.pumpNow();
    const bool any = selectedOperationRow() != nullptr;
    ui->BtnDoCopy->setEnabled(any);
    ui->BtnDoMove->setEnabled(any);
}

void TFanfileMainForm::BtnLoadDoCopyConfigClick(QObject *)
{
    ui->PageControl1->setCurrentWidget(ui->TabSheetSetting);
    if (QTreeWidgetItem *row = selectedOperationRow())
        LoadConfig(row->text(1));
}

void TFanfileMainForm::BtnDeleteConfigClick(QObject *Sender)
{
    QTreeWidgetItem *row = selectedOperationRow();
    if (!row)
        return;
    const bool withFile = Sender == ui->BtnDeleteConfigWithFile;
    const QString path = row->text(1);
    if (m_messages.messageBox(
            this,
            row->text(0) + (withFile ? QStringLiteral("をファイルも削除して登録削除しますか?")
                                     : QStringLiteral("を登録削除しますか?")),
            QMessageBox::Question,
            Messages::Button::Yes | Messages::Button::No) != Messages::Button::Yes)
        return;

    // The entry is found again by its path after the question.
    const int index = m_operations.indexOf(path);
    if (index < 0)
        return;
    // A file that is not an operation file is kept; its entry still goes.
    const bool kept = withFile && !m_operations.deleteFileOf(index);
    delete ui->ListViewDoCopy->takeTopLevelItem(index);
    selectFirstOperation();
    m_operations.removeAt(index);
    if (showEntries(ui->ListViewDoCopy, m_operations.entries()))
        selectFirstOperation();
    if (kept)
        m_messages.showMessage(notDeletedText({path}));
}

void TFanfileMainForm::BtnDeleteAllConfigClick(QObject *Sender)
{
    if (m_operations.count() == 0)
        return;
    const bool withFile = Sender == ui->BtnDeleteAllConfigWithFile;
    if (m_messages.messageBox(
            this,
            withFile ? QStringLiteral("すべての設定をファイルも削除して登録削除しますか?")
                     : QStringLiteral("すべての設定を登録削除しますか?"),
            QMessageBox::Question,
            Messages::Button::Yes | Messages::Button::No) != Messages::Button::Yes)
        return;
    QStringList kept;
    if (withFile) {
        for (int i = 0; i < m_operations.count(); ++i)
            if (!m_operations.deleteFileOf(i))
                kept.append(m_operations.entries().at(i).path);
    }
    ui->ListViewDoCopy->clear();
    selectFirstOperation();
    ui->BtnDoCopy->setEnabled(false);
    ui->BtnDoMove->setEnabled(false);
    m_operations.clear();
    // Entries another window recorded meanwhile stay, and show.
    showEntries(ui->ListViewDoCopy, m_operations.entries());
    if (!kept.isEmpty())
        m_messages.showMessage(notDeletedText(kept));
}

void TFanfileMainForm::selectFirstOperation()
{
    QTreeWidget *list = ui->ListViewDoCopy;
    list->clearSelection();
    if (list->topLevelItemCount() > 0) {
        list->setCurrentItem(list->topLevelItem(0));
        return;
    }
    // With no row left, the execute tab's commands and the watch end as if
    // the last selection had been taken away.
    ListViewDoCopySelectItem(nullptr, false);
}
