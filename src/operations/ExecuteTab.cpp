/*
 * Keeps the rows of the operation tree in step with an OperationList and runs, loads or removes
 * the selected operation. Row i stands for entry i, so an index found in m_operations is used
 * directly on the tree. After a change is written, showEntries() compares the two and rebuilds the
 * rows if the file held something else. Settings and runs are reached only through m_links, while
 * selectionChanged() sets the buttons and tells listeners which operation is selected.
 */
#include "operations/ExecuteTab.h"

#include "ui/EventPump.h"
#include "ui/WindowContext.h"
#include "ui/HandlerGuard.h"
#include "ui/Messages.h"
#include "platform/FileSystem.h"
#include "platform/LocaleText.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

QString dateText(const OperationEntry &entry)
{
    return entry.modified.isValid() ? platform::dateTimeText(entry.modified) : QString();
}

// The row has no parent yet; the list it is added to takes ownership. Column 1 holds the path,
// which identifies the operation in the other functions.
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
    // Comparing the counts first keeps topLevelItem(i) from being null in the loop. Rows A, B
    // against entries A, C have equal counts but differ at index 1, so the rows are rebuilt.
    bool same = list->topLevelItemCount() == entries.size();
    for (int i = 0; same && i < entries.size(); ++i)
        same = list->topLevelItem(i)->text(1) == entries.at(i).path;
    if (same) {
        // With the same paths in the same order only the dates can differ, so the rows and the
        // selection are left alone.
        for (int i = 0; i < entries.size(); ++i)
            list->topLevelItem(i)->setText(2, dateText(entries.at(i)));
        return false;
    }
    const QList<QTreeWidgetItem *> selected = list->selectedItems();
    // The path is copied as text because clear() destroys the selected item.
    const QString selectedPath = selected.isEmpty() ? QString() : selected.constFirst()->text(1);
    QTreeWidgetItem *reselect = nullptr;
    // The tree's itemSelectionChanged follows its selection model's signal, so blocking the model
    // silences both the clearing and the reselecting until this function returns.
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

// Only references to the window, messages, event pump and handler guard are kept, so these must
// outlive the tab.
ExecuteTab::ExecuteTab(const ExecuteTabControls &controls, ExecuteTabLinks links,
                       const WindowContext &context, QObject *parent)
    : QObject(parent), m_ui(controls), m_links(std::move(links)), m_window(context.window),
      m_messages(context.messages), m_events(context.events), m_handlers(context.handlers)
{
}

bool ExecuteTab::loadList(const QString &configPath)
{
    m_operations.setConfigPath(configPath);
    // A compaction that cannot be written is reported; the list still shows.
    m_handlers.run([this] { m_operations.load(); });
    // load() fills its entries before it tries to write, so they are there even after a failed
    // compaction. Rows are appended without clearing, so the list must be empty beforehand or row
    // and entry indexes would no longer match.
    for (const OperationEntry &entry : m_operations.entries())
        m_ui.list->addTopLevelItem(operationRow(entry));
    if (m_ui.list->topLevelItemCount() == 0)
        return false;
    m_ui.list->setCurrentItem(m_ui.list->topLevelItem(0));
    return true;
}

QTreeWidgetItem *ExecuteTab::selectedRow() const
{
    const QList<QTreeWidgetItem *> selected = m_ui.list->selectedItems();
    return selected.isEmpty() ? nullptr : selected.constFirst();
}

// The two outputs are written only when true is returned, and neither pointer may be null.
bool ExecuteTab::selectedOperation(QString *name, QString *path) const
{
    const QTreeWidgetItem *row = selectedRow();
    if (!row)
        return false;
    *name = row->text(0);
    *path = row->text(1);
    return true;
}

void ExecuteTab::recordSaved(const QString &path)
{
    const int index = m_operations.indexOf(path);
    if (index >= 0) {
        // For a listed path record() only refreshes the date in memory; it takes no lock and
        // writes nothing.
        m_operations.record(path);
        QTreeWidgetItem *row = m_ui.list->topLevelItem(index);
        row->setText(2, dateText(m_operations.entries().at(index)));
        // Saving again leaves the selection as it was, so no selection signal would tell listeners
        // that the file's contents are new.
        if (row->isSelected())
            Q_EMIT selectedOperationSaved();
        return;
    }
    // The row goes first: it shows even when the operation list cannot be
    // written. Then the rows show what the file holds, another window's
    // entries included.
    m_ui.list->addTopLevelItem(operationRow(OperationEntry::of(path)));
    // record() adds its entry before writing, so row and entry still match if the write throws. If
    // rows are A, B, C with C just saved, and another window recorded an existing D, the file
    // gives A, B, D, C and the rows are rebuilt in that order.
    m_operations.record(path);
    if (showEntries(m_ui.list, m_operations.entries()))
        selectFirst();
}

void ExecuteTab::selectFirstIfNone()
{
    if (m_ui.list->selectedItems().isEmpty() && m_ui.list->topLevelItemCount() > 0)
        m_ui.list->setCurrentItem(m_ui.list->topLevelItem(0));
}

void ExecuteTab::selectionChanged()
{
    QTreeWidgetItem *selected = selectedRow();
    const bool any = selected != nullptr;
    m_ui.doCopy->setEnabled(any);
    m_ui.doMove->setEnabled(any);
    m_ui.load->setEnabled(any);
    Q_EMIT operationSelected(any, any ? selected->text(0) : QString());
}

void ExecuteTab::runSelected(bool move)
{
    // A click let through while this command loads its operation starts
    // nothing more.
    if (m_running)
        return;
    QTreeWidgetItem *row = selectedRow();
    if (!row)
        return;
    // Name and path are copied because events handled further down may change the selection or
    // remove the row; the row pointer is not used after this.
    const QString name = row->text(0);
    const QString path = row->text(1);
    if (!platform::fileExists(path)) {
        m_messages.showMessage(QStringLiteral("設定ファイルが見つかりません。"));
        return;
    }
    m_running = true;
    // The destructor resets m_running on each way out, early returns and exceptions included.
    struct Running {
        bool &flag;
        ~Running() { flag = false; }
    } running{m_running};

    m_links.load(path);
    m_links.showSettings();
    m_events.pumpNow();

    const QString word = move ? QStringLiteral("[移動実行]") : QStringLiteral("[コピー実行]");
    // Asked after the load, since the answer depends on the settings tab's present state. The
    // buttons are not yet disabled, so this return has nothing to restore.
    if (!m_links.canRun()) {
        m_messages.showMessage(QStringLiteral("コピー元かコピー先のパスを選択してから") + word +
                               QStringLiteral("ボタンをクリックしてください。"));
        return;
    }
    m_ui.doCopy->setEnabled(false);
    m_ui.doMove->setEnabled(false);

    const bool confirmed =
        m_ui.noMessage->isChecked() ||
        m_messages.messageBox(&m_window,
                              (move ? QStringLiteral("移動操作") : QStringLiteral("コピー操作")) +
                                  Messages::quoted(name) + QStringLiteral("を実行しますか?"),
                              QMessageBox::Information,
                              Messages::Button::Yes | Messages::Button::No) ==
            Messages::Button::Yes;
    // A run that ends by an error ends this command too, and its buttons
    // stay disabled until the selection changes.
    if (confirmed)
        m_links.run(move, path);

    m_events.pumpNow();
    // The selection is read anew because it may have changed during the question, the run or the
    // pumped events.
    const bool any = selectedRow() != nullptr;
    m_ui.doCopy->setEnabled(any);
    m_ui.doMove->setEnabled(any);
}

void ExecuteTab::loadSelected()
{
    m_links.showSettings();
    if (QTreeWidgetItem *row = selectedRow())
        m_links.load(row->text(1));
}

void ExecuteTab::deleteSelected(bool withFile)
{
    QTreeWidgetItem *row = selectedRow();
    if (!row)
        return;
    const QString path = row->text(1);
    if (m_messages.messageBox(
            &m_window,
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
    // Reached only if deleteFileOf() did not throw, so an error there leaves both row and entry.
    // takeTopLevelItem() gives up ownership, hence the delete.
    delete m_ui.list->takeTopLevelItem(index);
    selectFirst();
    // The entry leaves memory before the file is written, so rows and entries still agree if the
    // write throws.
    m_operations.removeAt(index);
    if (showEntries(m_ui.list, m_operations.entries()))
        selectFirst();
    if (kept)
        m_messages.showMessage(notDeletedText({path}));
}

void ExecuteTab::deleteAll(bool withFile)
{
    if (m_operations.count() == 0)
        return;
    if (m_messages.messageBox(
            &m_window,
            withFile ? QStringLiteral("すべての設定をファイルも削除して登録削除しますか?")
                     : QStringLiteral("すべての設定を登録削除しますか?"),
            QMessageBox::Question,
            Messages::Button::Yes | Messages::Button::No) != Messages::Button::Yes)
        return;
    QStringList kept;
    if (withFile) {
        // deleteFileOf() leaves the entries unchanged, so the indexes stay valid through the loop.
        for (int i = 0; i < m_operations.count(); ++i)
            if (!m_operations.deleteFileOf(i))
                kept.append(m_operations.entries().at(i).path);
    }
    m_ui.list->clear();
    selectFirst();
    m_ui.doCopy->setEnabled(false);
    m_ui.doMove->setEnabled(false);
    // Only paths listed here are taken out of the file; one on an unreachable drive stays recorded
    // but gets no row.
    m_operations.clear();
    // Entries another window recorded meanwhile stay, and show.
    showEntries(m_ui.list, m_operations.entries());
    if (!kept.isEmpty())
        m_messages.showMessage(notDeletedText(kept));
}

void ExecuteTab::selectFirst()
{
    QTreeWidget *list = m_ui.list;
    // Clearing first makes selecting row 0 a real change even if it was selected already, so
    // listeners are told. It also lets them catch up after showEntries() rebuilt the rows
    // silently.
    list->clearSelection();
    if (list->topLevelItemCount() > 0) {
        list->setCurrentItem(list->topLevelItem(0));
        return;
    }
    // With no row left, the tab's commands and the watch end as if the last
    // selection had been taken away.
    selectionChanged();
}
