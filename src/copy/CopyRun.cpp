// The copy run and the move run over the sources and destinations of the
// settings tab: the handlers read the lists into a plan, run the copy job
// and write its outcome back.
#include "app/Messages.h"
#include "app/TFanfileMainForm.h"
#include "copy/CopyJob.h"
#include "copy/CopyTexts.h"
#include "copy/MovePass.h"
#include "copy/TCopyingForm.h"
#include "copy/WindowCopyHost.h"
#include "platform/PlatformError.h"
#include "ui_TFanfileMainForm.h"

#include <QDesktopServices>
#include <QItemSelectionModel>
#include <QScopeGuard>
#include <QSet>
#include <QUrl>

#include <limits>

void TFanfileMainForm::setCopyingForm(TCopyingForm *form)
{
    CopyingForm = form;
    m_handlers.bind(CopyingForm, &TCopyingForm::cancelRequested, this, [this] { StopCopy = true; });
}

int TFanfileMainForm::OverWriteMode() const
{
    if (ui->RadioGroupOverWrite_0->isChecked())
        return 0;
    if (ui->RadioGroupOverWrite_1->isChecked())
        return 1;
    if (ui->RadioGroupOverWrite_2->isChecked())
        return 2;
    return -1;
}

CopyPlan TFanfileMainForm::copyPlan(bool move) const
{
    CopyPlan plan;
    const bool selectedFilesOnly = ui->CheckBoxCopySelectedFiles->isChecked();
    const bool selectedFoldasOnly = ui->CheckBoxPasteSelectedFoldas->isChecked();
    for (int i = 0; i < ui->ListViewCopyFiles->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *row = ui->ListViewCopyFiles->topLevelItem(i);
        plan.rows.append(row->text(0));
        plan.takesPart.append(!selectedFilesOnly || row->isSelected());
    }
    for (int j = 0; j < ui->ListBoxPasteFoldas->count(); ++j) {
        const QListWidgetItem *item = ui->ListBoxPasteFoldas->item(j);
        if (!selectedFoldasOnly || item->isSelected())
            plan.destinations.append(item->text());
    }
    plan.mode = overwriteModeOf(OverWriteMode());
    plan.move = move;
    return plan;
}

bool TFanfileMainForm::CopyOneFile(const QString &Source, const QString &Target)
{
    WindowCopyHost host(*this, *CopyingForm);
    CopyJob job(copyPlan(false), host);
    const bool copied = job.CopyOneFile(Source, Target);
    host.show();
    return copied;
}

void TFanfileMainForm::BtnCopyClick(QObject *Sender)
{
    CopyPlan plan;
    CopyRun(Sender, false, plan);
}

bool TFanfileMainForm::CopyRun(QObject *Sender, bool move, CopyPlan &plan, MoveRecord *moved)
{
    // 1.
    if (ui->ListViewCopyFiles->topLevelItemCount() == 0 || ui->ListBoxPasteFoldas->count() == 0)
        return false;

    // 2. Count while the main window is still shown.
    plan = copyPlan(move);
    const qint64 files = countRunFiles(plan);

    // 3.
    CopyingForm->startRun(Sender == ui->BtnCopy ? QStringLiteral("コピー中...")
                                                : QStringLiteral("移動中..."),
                          int(qMin<qint64>(files, std::numeric_limits<int>::max())));

    // 7, 8: however the run ends, even by an error that ends the handler.
    bool running = true;
    const auto finish = [&] {
        if (!running)
            return;
        running = false;
        StopCopy = false;
        show();
        CopyingForm->close();
        // Closing lets events through: a Cancel pressed at the very end must
        // not stop the next run before it starts.
        StopCopy = false;
    };
    const auto finishOnError = qScopeGuard(finish);

    // 4.
    hide();
    CopyingForm->show();
    events().pumpNow();

    // 5, 6.
    IsNoCopyed = QList<bool>(plan.rows.size(), false);
    WindowCopyHost host(*this, *CopyingForm);
    CopyResult result = CopyJob(plan, host).run();
    host.show();
    IsNoCopyed = result.IsNoCopyed;
    if (moved)
        *moved = std::move(result.moved);
    if (result.error) {
        // The default error report shows it once the run has ended.
        IsNoCopyed.fill(true);
        throw *result.error;
    }
    finish();

    // 9. Also after a cancelled run.
    if (ui->CheckBoxShowExplorer->isChecked()) {
        events().pumpNow();
        const QStringList destinations = copyPlan(false).destinations;
        if (!destinations.isEmpty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(destinations.first()));
    }
    return true;
}

void TFanfileMainForm::BtnMoveClick(QObject *Sender)
{
    // No auto-copy pass from the copies to the deletion of their sources:
    // the deletion goes by what the run copied, which a pass could replace.
    const AutoCopyWatch::Hold noPass(m_autoCopy);
    // 1, 2.
    CopyPlan plan;
    MoveRecord moved;
    if (!CopyRun(Sender, true, plan, &moved))
        return;
    // 3. The lists may change while events run, and another run may even
    // start: from here on, rows are found again by their paths, and this
    // run's outcome is kept aside.
    QList<bool> noCopyed = IsNoCopyed;
    events().pumpNow();

    // 4. The deletion pass.
    const MovePassResult pass = deleteMovedSources(plan, noCopyed, moved);
    if (!pass.refusalText.isEmpty()) {
        // The move ends here, and so does a handler that started it.
        m_messages.messageBox(this, pass.refusalText, QMessageBox::Critical, QMessageBox::Ok);
        throw HandlerGuard::Shown();
    }
    QStringList kept;
    for (qsizetype i = 0; i < pass.kept.size(); ++i) {
        if (pass.kept.at(i)) {
            noCopyed[i] = true;
            kept.append(plan.rows.at(i));
        }
    }
    IsNoCopyed = noCopyed;
    if (!kept.isEmpty())
        m_messages.showMessage(CopyTexts::keptAfterMove(kept));
    // 5.
    events().pumpNow();

    // 6. The selection pass, through the list's own selection handling, as
    // one change of selection.
    QSet<QString> gone;
    for (qsizetype i = 0; i < plan.rows.size(); ++i) {
        if (plan.takesPart.at(i) && !noCopyed.value(i, true))
            gone.insert(plan.rows.at(i));
    }
    const bool selectedFilesOnly = ui->CheckBoxCopySelectedFiles->isChecked();
    QTreeWidget *sources = ui->ListViewCopyFiles;
    QItemSelection selection;
    for (int i = 0; i < sources->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = sources->topLevelItem(i);
        if ((!selectedFilesOnly || row->isSelected()) && gone.contains(row->text(0))) {
            const QModelIndex index = sources->model()->index(i, 0);
            selection.select(index, index);
        }
    }
    sources->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
    // 7.
    BtnClear_CopyFilesClick(ui->BtnClear_CopyFiles);
}
