// The copy run and the move run over every source and destination of the
// settings tab.
#include "app/EventPump.h"
#include "app/Messages.h"
#include "app/TFanfileMainForm.h"
#include "copy/CopyEvents.h"
#include "copy/TCopyingForm.h"
#include "platform/FileCopy.h"
#include "platform/FileRemoval.h"
#include "platform/FileSystem.h"
#include "platform/FolderListing.h"
#include "platform/PlatformError.h"
#include "ui_TCopyingForm.h"
#include "ui_TFanfileMainForm.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

#include <cerrno>
#include <limits>

void TFanfileMainForm::createCopyingForm()
{
    CopyingForm = new TCopyingForm(*this);
}

void TFanfileMainForm::BtnCopyClick(QObject *Sender)
{
    CopyRun(Sender);
}

bool TFanfileMainForm::CopyRun(QObject *Sender)
{
    QTreeWidget *sources = ui->ListViewCopyFiles;
    QListWidget *destinations = ui->ListBoxPasteFoldas;

    // 1.
    if (sources->topLevelItemCount() == 0 || destinations->count() == 0)
        return false;

    // 2. Count while the main window is still shown.
    const bool selectedFilesOnly = ui->CheckBoxCopySelectedFiles->isChecked();
    const bool selectedFoldasOnly = ui->CheckBoxPasteSelectedFoldas->isChecked();
    QStringList foldas;
    for (int j = 0; j < destinations->count(); ++j) {
        if (!selectedFoldasOnly || destinations->item(j)->isSelected())
            foldas.append(destinations->item(j)->text());
    }
    qint64 files = 0;
    for (int i = 0; i < sources->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = sources->topLevelItem(i);
        if (selectedFilesOnly && !row->isSelected())
            continue;
        const QString path = row->text(0);
        if (platform::fileExists(path))
            ++files;
        else if (platform::directoryExists(path))
            files += platform::countFiles(path);
    }
    Ui::TCopyingForm *progress = CopyingForm->form();
    progress->ProgressBar1->setMaximum(
        int(qMin<qint64>(files * foldas.size(), std::numeric_limits<int>::max())));
    progress->ProgressBar1->setValue(0);

    // 3.
    progress->LblCopying->setText(Sender == ui->BtnCopy ? QStringLiteral("コピー中...")
                                                        : QStringLiteral("移動中..."));
    progress->BtnCancelCopy->setEnabled(true);

    // 4.
    hide();
    CopyingForm->show();
    copyEvents().pumpNow();

    // 5.
    IsNoCopyed = QList<bool>(sources->topLevelItemCount(), false);

    // 7, 8: however the run ends, even by an error that ends the handler.
    const auto finish = [this] {
        StopCopy = false;
        show();
        CopyingForm->close();
        // Closing lets events through: a Cancel pressed at the very end must
        // not stop the next run before it starts.
        StopCopy = false;
    };

    try {
        // 6.
        for (int i = 0; i < sources->topLevelItemCount(); ++i) {
            QTreeWidgetItem *row = sources->topLevelItem(i);
            if (selectedFilesOnly && !row->isSelected())
                continue;
            const QString source = row->text(0);
            for (const QString &folda : foldas) {
                // a. The same-folder rule.
                if (platform::parentFolder(source) == folda || source == folda) {
                    m_messages.showMessage(
                        Messages::quoted(source) +
                        QStringLiteral("を同じフォルダにコピーすることはできません。"));
                    IsNoCopyed[i] = true;
                } else if (platform::fileExists(source) || platform::directoryExists(source)) {
                    // A destination that is gone is not made anew: it may be
                    // a removed drive's mount point.
                    if (!platform::directoryExists(folda))
                        throw platform::PlatformError::fromErrno(
                            platform::fileExists(folda) ? ENOTDIR : ENOENT, folda);
                    const QString target = platform::joinPath(folda, platform::fileName(source));
                    if (platform::fileExists(source)) {
                        // b.
                        if (!CopyOneFile(source, target))
                            IsNoCopyed[i] = true;
                        progress->ProgressBar1->setValue(progress->ProgressBar1->value() + 1);
                        copyEvents().pump();
                    } else {
                        // c.
                        IsCopyDirectory_Failed = false;
                        CopyDirectory(source, target);
                        if (IsCopyDirectory_Failed)
                            IsNoCopyed[i] = true;
                    }
                }
                // e.
                if (StopCopy)
                    break;
            }
            if (StopCopy) {
                for (int k = i; k < IsNoCopyed.size(); ++k)
                    IsNoCopyed[k] = true;
                break;
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();

    // 9. Also after a cancelled run.
    if (ui->CheckBoxShowExplorer->isChecked()) {
        QCoreApplication::processEvents();
        QString folda;
        for (int j = 0; j < destinations->count() && folda.isEmpty(); ++j) {
            if (!selectedFoldasOnly || destinations->item(j)->isSelected())
                folda = destinations->item(j)->text();
        }
        if (!folda.isEmpty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(folda));
    }
    return true;
}

void TFanfileMainForm::BtnMoveClick(QObject *Sender)
{
    // 1, 2.
    if (!CopyRun(Sender))
        return;
    // 3.
    QCoreApplication::processEvents();

    QTreeWidget *sources = ui->ListViewCopyFiles;
    const bool selectedFilesOnly = ui->CheckBoxCopySelectedFiles->isChecked();
    const auto tookPart = [&](int i) {
        return !selectedFilesOnly || sources->topLevelItem(i)->isSelected();
    };
    QList<int> moved;
    for (int i = 0; i < sources->topLevelItemCount() && i < IsNoCopyed.size(); ++i) {
        if (tookPart(i) && !IsNoCopyed.at(i))
            moved.append(i);
    }

    // Nothing is deleted before every copy is on the disk.
    if (!moved.isEmpty()) {
        QListWidget *destinations = ui->ListBoxPasteFoldas;
        const bool selectedFoldasOnly = ui->CheckBoxPasteSelectedFoldas->isChecked();
        for (int j = 0; j < destinations->count(); ++j) {
            if (selectedFoldasOnly && !destinations->item(j)->isSelected())
                continue;
            const QString folda = destinations->item(j)->text();
            const platform::SystemResult flushed = platform::flushFileSystem(folda);
            if (!flushed.ok()) {
                m_messages.messageBox(this,
                                      Messages::quoted(folda) +
                                          QStringLiteral("へのコピーをディスクに書き込めなかったた"
                                                         "め、移動元は削除しませんでした。") +
                                          QLatin1Char('\n') + flushed.errorText,
                                      QMessageBox::Critical, QMessageBox::Ok);
                return;
            }
        }
    }

    // 4. The deletion pass.
    for (int i : std::as_const(moved)) {
        const QString path = sources->topLevelItem(i)->text(0);
        if (platform::fileExists(path)) {
            const platform::SystemResult deleted = platform::deleteFile(path);
            if (!deleted.ok()) {
                m_messages.messageBox(this, deleted.errorText, QMessageBox::Critical,
                                      QMessageBox::Ok);
                return;
            }
        } else if (platform::directoryExists(path)) {
            platform::removeTree(path);
        }
    }
    // 5.
    QCoreApplication::processEvents();

    // 6. The selection pass, through the list's own selection handling.
    for (int i = 0; i < sources->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = sources->topLevelItem(i);
        const bool copied = i < IsNoCopyed.size() && !IsNoCopyed.at(i);
        if (!selectedFilesOnly)
            row->setSelected(copied);
        else if (row->isSelected())
            row->setSelected(copied);
    }
    // 7.
    BtnClear_CopyFilesClick(ui->BtnClear_CopyFiles);
}
