#include "editor/DestinationListPanel.h"

#include "ui/Messages.h"
#include "ui/WindowContext.h"
#include "editor/PasteFoldaDelegate.h"
#include "editor/RowCaptions.h"
#include "platform/FileSystem.h"

#include <QCheckBox>
#include <QListWidget>
#include <QSignalBlocker>

DestinationListPanel::DestinationListPanel(const DestinationListControls &controls,
                                           const WindowContext &context, QObject *parent)
    : ListPanel(parent), m_ui(controls), m_window(context.window), m_messages(context.messages)
{
    // Owner-drawn rows in the list's own font, as designed.
    QListWidget *list = m_ui.list;
    list->setItemDelegate(new PasteFoldaDelegate(list->font(), 1000, list));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void DestinationListPanel::setFallbackFamily(const QString &family)
{
    if (auto *rows = qobject_cast<PasteFoldaDelegate *>(m_ui.list->itemDelegate()))
        rows->setFallbackFamily(family);
}

void DestinationListPanel::add(const QStringList &paths)
{
    QListWidget *list = m_ui.list;
    list->setUpdatesEnabled(false);
    struct ResumePainting {
        QListWidget *list;
        ~ResumePainting() { list->setUpdatesEnabled(true); }
    } resume{list};

    // Against the entries as they are: a handler reached while a message is
    // open may add or remove entries.
    RowCaptions entries(*list->model());

    for (const QString &path : paths) {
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
        entries.adding(path);
        list->addItem(path);
        entries.joined();
    }

    list->setUpdatesEnabled(true);
    Q_EMIT rowsChanged();
}

void DestinationListPanel::addFolders()
{
    const QStringList folders =
        m_messages.pickFolders(&m_window, QStringLiteral("コピー先フォルダの追加-Fanfile"));
    if (!folders.isEmpty())
        add(folders);
}

void DestinationListPanel::mouseDown(int x, int y)
{
    QListWidget *list = m_ui.list;
    if (!hasSelection())
        return;
    if (list->itemAt(x, y))
        return; // the list's own selection handling applies
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setSelected(false);
    // The list reports the clearing as a selection change, so Copy and Move
    // follow the final selection.
}

void DestinationListPanel::setAllSelected(bool selected)
{
    if (selected)
        m_ui.list->selectAll();
    else
        m_ui.list->clearSelection();
    // Sent by hand, so listeners apply their rule even when no row changed its state.
    Q_EMIT selectionChanged();
}

void DestinationListPanel::removeSelected()
{
    QListWidget *list = m_ui.list;
    if (!hasSelection()) {
        m_messages.showMessage(QStringLiteral("登録削除するフォルダを選択してください。"));
        return;
    }
    {
        // Keeps the removal from being reported as changes of selection. With these signals
        // blocked the view may not hear that it must repaint, hence the update() after the loop.
        const QSignalBlocker quiet(list->selectionModel());
        // Backwards, because taking a row moves the later ones up: with rows 1 and 2 selected,
        // going forward would take row 1, leave the old row 2 at index 1 and step past it.
        // takeItem() hands over ownership, so the item is deleted here.
        for (int i = list->count() - 1; i >= 0; --i) {
            if (list->item(i)->isSelected())
                delete list->takeItem(i);
        }
    }
    list->viewport()->update();
    Q_EMIT rowsChanged();
}

void DestinationListPanel::removeAll()
{
    {
        const QSignalBlocker quiet(m_ui.list->selectionModel());
        m_ui.list->clear();
    }
    // Sent in place of rowsChanged(), also when the list held nothing before.
    Q_EMIT emptied();
}

int DestinationListPanel::count() const
{
    return m_ui.list->count();
}

bool DestinationListPanel::hasSelection() const
{
    return m_ui.list->selectionModel()->hasSelection();
}

bool DestinationListPanel::selectedOnly() const
{
    return m_ui.selectedOnly->isChecked();
}

void DestinationListPanel::setSelectedOnly(bool on)
{
    m_ui.selectedOnly->setChecked(on);
}

bool DestinationListPanel::showExplorer() const
{
    return m_ui.showExplorer->isChecked();
}

void DestinationListPanel::setShowExplorer(bool on)
{
    m_ui.showExplorer->setChecked(on);
}

QStringList DestinationListPanel::entries() const
{
    QStringList paths;
    for (int i = 0; i < m_ui.list->count(); ++i)
        paths.append(m_ui.list->item(i)->text());
    return paths;
}

QStringList DestinationListPanel::selected() const
{
    QStringList paths;
    for (int i = 0; i < m_ui.list->count(); ++i) {
        if (m_ui.list->item(i)->isSelected())
            paths.append(m_ui.list->item(i)->text());
    }
    return paths;
}

QStringList DestinationListPanel::runDestinations() const
{
    // Empty when only selected entries are to be used and none is selected.
    return selectedOnly() ? selected() : entries();
}
