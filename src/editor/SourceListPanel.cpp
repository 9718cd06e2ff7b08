#include "editor/SourceListPanel.h"

#include "ui/EventPump.h"
#include "ui/WindowContext.h"
#include "ui/Messages.h"
#include "editor/RowCaptions.h"
#include "editor/SizeText.h"
#include "platform/FileSystem.h"
#include "platform/FolderSize.h"
#include "platform/LocaleText.h"

#include <QCheckBox>
#include <QEvent>
#include <QThread>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace {

// The row's entry in the icon cache.
constexpr int ImageIndexRole = Qt::UserRole + 1;

const QString AtLeast = QStringLiteral("以上");

// While an add runs, the list does not lay out its rows at each turn of
// events: it would go over every row each time (with a million rows, most
// of the add's time). Its timer for that is held back in the add's own
// turns, where painting is held off anyway; a box that opens meanwhile
// (its own loop of events) lets it run, and the list lays out at the end.
class DeferLayout : public QObject {
public:
    explicit DeferLayout(QTreeWidget &list)
        : m_list(list), m_loopLevel(QThread::currentThread()->loopLevel())
    {
        list.installEventFilter(this);
    }
    // The list's timer, still running, lays it out at the next turn.
    ~DeferLayout() override { m_list.removeEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        return event->type() == QEvent::Timer &&
               QThread::currentThread()->loopLevel() == m_loopLevel;
    }

private:
    QTreeWidget &m_list;
    int m_loopLevel;
};

// Rows of an add made but not yet in the list, with their icons.
struct Batch {
    QList<QTreeWidgetItem *> rows;
    QList<QIcon> icons;

    void add(QTreeWidgetItem *row, const QIcon &icon)
    {
        rows.append(row);
        icons.append(icon);
    }
    void clear()
    {
        rows.clear();
        icons.clear();
    }
};

// The header and every cell of the second column, measured or not.
void alignColumn(QTreeWidget *list, Qt::Alignment alignment)
{
    list->headerItem()->setTextAlignment(1, alignment | Qt::AlignVCenter);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setTextAlignment(1, alignment | Qt::AlignVCenter);
}

} // namespace

SourceListPanel::SourceListPanel(const SourceListControls &controls, const WindowContext &context,
                                 QObject *parent)
    : ListPanel(parent), m_ui(controls), m_window(context.window), m_messages(context.messages),
      m_events(context.events)
{
}

void SourceListPanel::add(const QStringList &paths)
{
    QTreeWidget *list = m_ui.list;

    // 1. New rows join a list without a selection.
    if (list->topLevelItemCount() > 0 && hasSelection()) {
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
    if (showsSizes()) {
        showBusyIndicator();
        m_events.pumpNow();
    }

    // The exact, case-sensitive duplicate test, against the rows as they are
    // after each turn and each message, and the rows of this add not yet in
    // the list.
    RowCaptions captions(*list->model());
    static const QFileIconProvider iconProvider;
    // Rows join the list in batches, before every turn and every message,
    // so a handler reached there finds every row added so far; the list lays
    // out its rows once, after the add, not at every turn (see DeferLayout).
    Batch batch;
    const DeferLayout deferred(*list);
    const auto join = [&] {
        if (batch.rows.isEmpty())
            return;
        for (qsizetype i = 0; i < batch.rows.size(); ++i) {
            FileIcons.append(batch.icons.at(i));
            batch.rows.at(i)->setData(0, ImageIndexRole, qint32(FileIcons.size()) - 1);
        }
        FileIconsCount = static_cast<qint32>(FileIcons.size());
        list->addTopLevelItems(batch.rows);
        captions.joined();
        batch.clear();
    };
    struct Drop {
        Batch &batch;
        ~Drop() { qDeleteAll(batch.rows); }
    } dropUnjoined{batch};

    for (const QString &path : paths) {
        if (captions.contains(path)) {
            join();
            m_messages.showMessage(Messages::quoted(path) +
                                   QStringLiteral("は既に登録されています。"));
            continue;
        }
        // In the date view the time read tells that the path exists (one
        // look at it instead of two); a time that cannot be read leaves it
        // to the existence tests.
        const bool sizes = showsSizes();
        const QDateTime modified = sizes ? QDateTime() : platform::lastWriteTime(path);
        if (!modified.isValid() && !platform::fileExists(path) &&
            !platform::directoryExists(path)) {
            join();
            m_messages.showMessage(Messages::quoted(path) + QStringLiteral("は存在しません。"));
            continue;
        }

        QIcon icon = iconProvider.icon(QFileInfo(path));
        // The system gives no icon for some paths (past 260 characters on
        // Windows): the row still shows what it is, a file or a folder.
        if (icon.isNull())
            icon = iconProvider.icon(platform::directoryExists(path) ? QFileIconProvider::Folder
                                                                     : QFileIconProvider::File);

        // The row is complete before it joins the list.
        auto *item = new QTreeWidgetItem;
        item->setText(0, path);
        if (sizes) {
            item->setText(1, QStringLiteral("?"));
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        } else {
            item->setText(1, modified.isValid() ? platform::dateTimeText(modified) : QString());
            item->setTextAlignment(1, Qt::AlignLeft | Qt::AlignVCenter);
        }
        item->setIcon(0, icon);
        batch.add(item, icon);
        captions.adding(path);

        if (m_events.due()) {
            join();
            m_events.pumpNow();
        }
    }
    join();

    // 5.
    list->setUpdatesEnabled(true);

    // 6. The view may have changed during the add; a running gathering
    // (this add ran inside one of its turns) is asked to start over and sees
    // to the labels and to a Cancel itself.
    if (showsSizes() && (list->topLevelItemCount() > 0 || m_sizes.isGathering())) {
        viewChosen();
    } else if (!m_sizes.isGathering()) {
        // No gathering follows: no indicator stays up and no Cancel pressed
        // during the add stops the next one.
        showSizeNote();
        m_sizes.dropStop();
    }

    // 7.
    Q_EMIT rowsChanged();
}

void SourceListPanel::addFiles()
{
    const QStringList files = m_messages.openFiles(
        &m_window, QStringLiteral("コピー元ファイルの追加-Fanfile"), QString());
    if (!files.isEmpty())
        add(files);
}

void SourceListPanel::addFolders()
{
    const QStringList folders =
        m_messages.pickFolders(&m_window, QStringLiteral("コピー元フォルダの追加-Fanfile"));
    if (folders.isEmpty())
        return;
    for (const QString &folder : folders) {
        if (platform::isRootPath(folder)) {
            m_messages.showMessage(QStringLiteral("ドライブは追加できません。"));
            return;
        }
    }
    add(folders);
}

void SourceListPanel::rowSelectionChanged(const QItemSelection &selected,
                                          const QItemSelection &deselected)
{
    // One change of selection refreshes the size view once.
    SizeGathering::Hold hold(m_sizes);
    for (const QModelIndex &index : deselected.indexes()) {
        if (index.column() == 0)
            rowSelected();
    }
    for (const QModelIndex &index : selected.indexes()) {
        if (index.column() == 0)
            rowSelected();
    }
    if (hold.release())
        viewChosen();
}

void SourceListPanel::rowSelected()
{
    Q_EMIT selectionChanged();
    if (showsSizes() && !ItemSelectChangeByAdd)
        viewChosen();
}

void SourceListPanel::setAllSelected(bool selected)
{
    // The list reports each row that changes, first to last, and the size
    // view is refreshed once.
    if (selected)
        m_ui.list->selectAll();
    else
        m_ui.list->clearSelection();
    Q_EMIT selectionChanged();
}

void SourceListPanel::removeSelected()
{
    QTreeWidget *list = m_ui.list;
    if (!hasSelection()) {
        m_messages.showMessage(QStringLiteral("登録削除するファイル/フォルダを選択してください。"));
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
    if (showsSizes())
        viewChosen();
    Q_EMIT rowsChanged();
}

void SourceListPanel::removeAll()
{
    {
        const QSignalBlocker quiet(m_ui.list->selectionModel());
        clearRows();
    }
    if (showsSizes())
        viewChosen();
    Q_EMIT emptied();
}

void SourceListPanel::clearRows()
{
    m_ui.list->clear();
    dropIcons();
}

void SourceListPanel::dropIcons()
{
    FileIcons.clear();
    FileIconsCount = 0;
}

int SourceListPanel::count() const
{
    return m_ui.list->topLevelItemCount();
}

bool SourceListPanel::hasSelection() const
{
    return m_ui.list->selectionModel()->hasSelection();
}

bool SourceListPanel::selectedOnly() const
{
    return m_ui.selectedOnly->isChecked();
}

void SourceListPanel::setSelectedOnly(bool on)
{
    m_ui.selectedOnly->setChecked(on);
}

QStringList SourceListPanel::rows() const
{
    QStringList paths;
    for (int i = 0; i < m_ui.list->topLevelItemCount(); ++i)
        paths.append(m_ui.list->topLevelItem(i)->text(0));
    return paths;
}

QList<bool> SourceListPanel::takesPart() const
{
    const bool selected = selectedOnly();
    QList<bool> part;
    for (int i = 0; i < m_ui.list->topLevelItemCount(); ++i)
        part.append(!selected || m_ui.list->topLevelItem(i)->isSelected());
    return part;
}

void SourceListPanel::selectRows(const QSet<QString> &paths)
{
    const bool selected = selectedOnly();
    QTreeWidget *list = m_ui.list;
    QItemSelection selection;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = list->topLevelItem(i);
        if ((!selected || row->isSelected()) && paths.contains(row->text(0))) {
            const QModelIndex index = list->model()->index(i, 0);
            selection.select(index, index);
        }
    }
    list->selectionModel()->select(selection,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// The size and date view.

void SourceListPanel::showBusyIndicator()
{
    m_ui.sizeNote->hide();
    m_ui.gathering->show();
    m_ui.cancelGathering->show();
    m_ui.cancelGathering->setEnabled(true);
}

void SourceListPanel::showSizeNote()
{
    m_ui.gathering->hide();
    m_ui.cancelGathering->hide();
    m_ui.sizeNote->show();
}

bool SourceListPanel::showsSizes() const
{
    return m_ui.sizes->isChecked();
}

void SourceListPanel::viewChosen()
{
    if (showsSizes()) {
        if (m_sizes.request())
            gatherSizes();
        return;
    }

    // The date view. A running gathering sees it after its turn and ends.
    QTreeWidget *list = m_ui.list;
    list->headerItem()->setText(1, QStringLiteral("更新日時"));
    alignColumn(list, Qt::AlignLeft);
    m_ui.total->hide();
    showSizeNote();
    m_sizes.dropStop();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = list->topLevelItem(i);
        const QDateTime modified = platform::lastWriteTime(item->text(0));
        if (modified.isValid())
            item->setText(1, platform::dateTimeText(modified));
    }
}

void SourceListPanel::gatherSizes()
{
    QTreeWidget *list = m_ui.list;
    m_sizes.begin();
    struct End {
        SizeGathering &sizes;
        ~End() { sizes.end(); }
    } end{m_sizes};

    // After each turn: the date view may have been chosen (its handler has
    // already shown it), or Cancel pressed (back to the dates).
    const auto ended = [this] {
        if (showsSizes() && !m_sizes.StopGettingFileSize)
            return false;
        if (showsSizes())
            m_ui.dates->setChecked(true); // applies the date view
        m_ui.total->hide();
        showSizeNote();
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
            showBusyIndicator();
            m_events.pumpNow();
            if (ended())
                return;
            if (m_sizes.startOver())
                continue;

            // The selected rows, or all when none is selected.
            const bool selectedOnly = hasSelection();
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                if (!selectedOnly || list->topLevelItem(i)->isSelected())
                    rows.append(i);
            }
            for (int row : std::as_const(rows)) {
                showFileSizes(list->topLevelItem(row)->text(0), row, true);
                if (ended())
                    return;
                if (m_sizes.startOver())
                    break;
            }
            if (m_sizes.startOver())
                continue;
        }
        m_ui.gathering->hide();
        m_ui.cancelGathering->hide();

        QString total = QStringLiteral("合計:") + byteCountText(m_sizes.TotalFileSize);
        for (int row : std::as_const(rows)) {
            if (list->topLevelItem(row)->text(1).contains(AtLeast)) {
                total += AtLeast;
                break;
            }
        }
        m_ui.total->setText(total);
        m_ui.total->adjustSize();

        m_events.pumpNow();
        if (ended())
            return;
        if (!m_sizes.startOver())
            break;
    }

    m_ui.total->move(list->x() + list->width() - m_ui.total->width(), m_ui.total->y());
    m_ui.total->show();
    m_ui.sizeNote->show();
}

void SourceListPanel::showFileSizes(const QString &path, int index, bool addToTotal)
{
    // A folder walk stops at the turn after which the gathering ends or
    // starts over; its caller answers that.
    const platform::FolderSize size = platform::folderSize(path, [this] {
        m_events.pumpNow();
        return showsSizes() && !m_sizes.StopGettingFileSize && !m_sizes.startOver();
    });
    if (size.cancelled || !showsSizes())
        return;
    QTreeWidgetItem *item = m_ui.list->topLevelItem(index);
    if (!item || item->text(0) != path)
        return;
    item->setText(1, byteCountText(size.bytes) + (size.capped ? AtLeast : QString()));
    if (size.capped)
        m_sizes.IsFileSizeMax = true;
    if (addToTotal)
        m_sizes.TotalFileSize += size.bytes;
}

void SourceListPanel::cancelGathering()
{
    m_sizes.stop();
    m_ui.cancelGathering->setEnabled(false);
}
