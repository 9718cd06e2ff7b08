/*
 * Shows what a run did not do as a tree of destinations with their items, and gives the same
 * result out as text. The constructor builds the widgets and then calls fill(), which groups the
 * items and sets counts, widths and total. Clipboard and saved file both take reportText(), which
 * is made from the form's own copy of the summary and not from the tree, so the layout of the list
 * has no effect on the exported text.
 */
#include "copy/TRunReportForm.h"

#include "copy/RunReportText.h"
#include "platform/FileSystem.h"
#include "platform/LocaleText.h"
#include "platform/SpecialFolders.h"
#include "ui/Messages.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString ReportFilter =
    QStringLiteral("テキストファイル(タブ区切り) (*.tsv *.txt);;すべてのファイル (*)");

} // namespace

// The summary is copied, so the caller's may go away; messages is kept by reference and has to
// outlive the form.
TRunReportForm::TRunReportForm(const RunSummary &summary, Messages &messages, QWidget *parent)
    : QDialog(parent), m_summary(summary), m_messages(messages)
{
    setObjectName(QStringLiteral("TRunReportForm"));
    setWindowTitle(Messages::applicationTitle());
    setModal(true);

    LblRunReport = new QLabel(heading(summary), this);
    LblRunReport->setObjectName(QStringLiteral("LblRunReport"));
    LblRunReport->setWordWrap(true);

    ListViewReport = new QTreeWidget(this);
    ListViewReport->setObjectName(QStringLiteral("ListViewReport"));
    // Drops the first report column. fill() cuts its rows by the same one, so both have to change
    // together or the cells slip under the wrong headers.
    ListViewReport->setHeaderLabels(runReportHeader().mid(1));
    ListViewReport->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListViewReport->setUniformRowHeights(true);
    ListViewReport->setTextElideMode(Qt::ElideMiddle);

    LblReportTotal = new QLabel(this);
    LblReportTotal->setObjectName(QStringLiteral("LblReportTotal"));
    LblReportTotal->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(this);
    BtnCopyReport =
        buttons->addButton(QStringLiteral("クリップボードにコピー"), QDialogButtonBox::ActionRole);
    BtnCopyReport->setObjectName(QStringLiteral("BtnCopyReport"));
    BtnSaveReport =
        buttons->addButton(QStringLiteral("名前を付けて保存..."), QDialogButtonBox::ActionRole);
    BtnSaveReport->setObjectName(QStringLiteral("BtnSaveReport"));
    BtnCloseReport = buttons->addButton(QStringLiteral("閉じる"), QDialogButtonBox::RejectRole);
    BtnCloseReport->setObjectName(QStringLiteral("BtnCloseReport"));
    // Enter closes the form. In a QDialog a focused auto-default button takes Enter over, so the
    // two action buttons give that up.
    BtnCloseReport->setDefault(true);
    BtnCloseReport->setAutoDefault(true);
    BtnCopyReport->setAutoDefault(false);
    BtnSaveReport->setAutoDefault(false);
    connect(BtnCopyReport, &QPushButton::clicked, this,
            [this] { BtnCopyReportClick(BtnCopyReport); });
    connect(BtnSaveReport, &QPushButton::clicked, this,
            [this] { BtnSaveReportClick(BtnSaveReport); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LblRunReport);
    layout->addWidget(ListViewReport, 1);
    layout->addWidget(LblReportTotal);
    layout->addWidget(buttons);
    resize(1000, 440);
    // Last, because it needs the tree and the total label.
    fill();
}

QString TRunReportForm::heading(const RunSummary &summary)
{
    if (summary.cancelled)
        return summary.move
                   ? QStringLiteral(
                         "移動をキャンセルしました。移動しなかったものは次のとおりです。")
                   : QStringLiteral(
                         "コピーをキャンセルしました。コピーしなかったものは次のとおりです。");
    return summary.move
               ? QStringLiteral("移動しなかったものがあります。コピー先ごとの一覧です。")
               : QStringLiteral("コピーしなかったものがあります。コピー先ごとの一覧です。");
}

void TRunReportForm::fill()
{
    // One group per destination, in the run's order, with its items.
    QTreeWidgetItem *group = nullptr;
    qsizetype groupDestination = -2;
    qint64 groupFiles = 0;
    // A group's count is known only after its last item, so it is appended to the title on each
    // change of destination and once more after the loop. Without a group, as before the first
    // item, nothing happens. Two items of 3 and 1 files give 4, not the 2 rows.
    const auto closeGroup = [&] {
        if (group)
            group->setText(
                0, group->text(0) +
                       QStringLiteral("（%1 個）").arg(platform::groupedNumber(groupFiles)));
    };
    for (const RunItem &item : runItemsByDestination(m_summary)) {
        // Only neighbours are compared: items of one destination have to come side by side, or it
        // would get a second group.
        if (!group || item.destination != groupDestination) {
            closeGroup();
            group = new QTreeWidgetItem(ListViewReport);
            group->setText(0, runDestinationText(m_summary, item.destination));
            // Works only on an item that is already in a tree, which the constructor call above
            // sees to.
            group->setFirstColumnSpanned(true);
            groupDestination = item.destination;
            groupFiles = 0;
        }
        auto *row = new QTreeWidgetItem(group, runItemColumns(m_summary, item).mid(1));
        row->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
        for (int column = 0; column < 4; ++column)
            row->setToolTip(column, row->text(column));
        groupFiles += item.files;
    }
    closeGroup();
    ListViewReport->expandAll();
    // The paths shortened in the middle at a fixed width, the words whole;
    // the count before the reason, which takes the rest of the width.
    QHeaderView *header = ListViewReport->header();
    // Moves the column on screen only. Its logical index stays 4, so the calls below still use the
    // numbers of the loop above.
    header->moveSection(4, 3);
    header->resizeSection(0, 240);
    header->resizeSection(1, 260);
    ListViewReport->resizeColumnToContents(2);
    ListViewReport->resizeColumnToContents(4);
    LblReportTotal->setText(QStringLiteral("合計: ") + runTotalText(m_summary));
}

QString TRunReportForm::reportText() const
{
    return runReportText(m_summary);
}

void TRunReportForm::BtnCopyReportClick(QObject *)
{
    QGuiApplication::clipboard()->setText(reportText());
}

void TRunReportForm::BtnSaveReportClick(QObject *)
{
    QString path = m_messages.saveFile(this, QStringLiteral("報告の保存-Fanfile"), ReportFilter,
                                       platform::documentsFolder());
    if (path.isEmpty())
        return;
    // Only the file name is searched, so a dot in a folder's name does not count: "a.b/report"
    // becomes "a.b/report.tsv", while "report.txt" stays.
    if (!platform::fileName(path).contains(QLatin1Char('.')))
        path += QStringLiteral(".tsv");
    // Asked after the ending is added, so that the question is about the path really written.
    if (!m_messages.mayReplace(path))
        return;
    const QByteArray data = reportText().toUtf8();
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failed save
    // leaves an earlier report as it was.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        return;
    // Taken first, because cancelWriting() sets an error text of its own.
    const QString why = file.errorString();
    file.cancelWriting();
    m_messages.messageDlg(Messages::quoted(path) + QStringLiteral("に保存できませんでした。") +
                              QLatin1Char('\n') + why,
                          Messages::DialogKind::Error, Messages::Button::Ok);
}
