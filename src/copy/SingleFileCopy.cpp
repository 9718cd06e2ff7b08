// The copy of one file under the overwrite mode, and its progress report.
#include "app/EventPump.h"
#include "app/Messages.h"
#include "app/TFanfileMainForm.h"
#include "copy/CopyEvents.h"
#include "copy/NumberedName.h"
#include "copy/TCopyingForm.h"
#include "platform/FileCopy.h"
#include "platform/FileSystem.h"
#include "platform/LocaleText.h"
#include "platform/PlatformError.h"
#include "ui_TCopyingForm.h"
#include "ui_TFanfileMainForm.h"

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

bool TFanfileMainForm::CopyOneFile(const QString &Source, const QString &Target)
{
    return CopyEntry(Source, Target, false);
}

// A link inside a folder tree (`Link`) is copied as a link; everything else
// as CopyOneFile describes.
bool TFanfileMainForm::CopyEntry(const QString &Source, const QString &Target, bool Link)
{
    if (StopCopy)
        return false;
    Ui::TCopyingForm *progress = CopyingForm->form();
    progress->LblFileName->setText(platform::fileName(Source));
    progress->LblProgress->setText(QStringLiteral("0/0 バイト"));

    const auto failureMessage = [&] {
        m_messages.showMessage(Messages::quoted(Source) + QStringLiteral("を") + QLatin1Char('\n') +
                               Messages::quoted(platform::parentFolder(Target)) +
                               QStringLiteral("にコピーできませんでした。"));
    };
    const auto copy = [&](const QString &to, bool failIfExists, bool report) {
        if (Link)
            return platform::copySymlink(Source, to, failIfExists);
        if (!report)
            return platform::copyFile(Source, to, failIfExists);
        return platform::copyFile(Source, to, failIfExists, [this](qint64 total, qint64 done) {
            return CopyProgress(total, done) == PROGRESS_CONTINUE;
        });
    };

    try {
        const int mode = OverWriteMode();
        if (mode < 0 || mode > 2) {
            // No option chosen: no name to copy to.
            failureMessage();
            return false;
        }
        const QString name = mode == 2 ? numberedTargetName(Target) : Target;
        if (copy(name, mode == 0, true).done())
            return true;
        if (StopCopy)
            return true; // the run's cancel accounts for the row
        if (mode != 0) {
            failureMessage();
            return false;
        }

        const Messages::Button answer = m_messages.messageBox(
            this,
            Messages::quoted(platform::parentFolder(Target)) + QStringLiteral("にはすでに") +
                Messages::quoted(platform::fileName(Source)) +
                QStringLiteral("がありますが、上書きしますか?") + QLatin1Char('\n') +
                QStringLiteral("[キャンセル]を選ぶと今後はすべて上書きします。"),
            QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        if (answer == QMessageBox::No)
            return false;
        const bool copied = copy(Target, false, false).done();
        if (!copied)
            failureMessage();
        if (answer == QMessageBox::Cancel)
            ui->RadioGroupOverWrite_1->setChecked(true);
        return copied;
    } catch (const platform::PlatformError &) {
        failureMessage();
        return false;
    }
}

TFanfileMainForm::CopyProgressAnswer TFanfileMainForm::CopyProgress(qint64 TotalFileSize,
                                                                    qint64 TotalBytesTransferred)
{
    QLabel *label = CopyingForm->form()->LblProgress;
    if (TotalFileSize == 0 || TotalBytesTransferred == 0)
        label->setText(QString());
    else
        label->setText(platform::groupedNumber(TotalBytesTransferred) + QStringLiteral(" / ") +
                       platform::groupedNumber(TotalFileSize) + QStringLiteral(" バイト"));
    // The screen only has to keep up at its own rate, but a file that takes
    // more than one report gets a turn at once after its first chunk, so a
    // Cancel pressed meanwhile stops it rather than the next file.
    static qint64 previous = 0;
    const bool firstChunk =
        previous == 0 && TotalBytesTransferred > 0 && TotalBytesTransferred < TotalFileSize;
    previous = TotalBytesTransferred;
    if (firstChunk)
        copyEvents().pumpNow();
    else
        copyEvents().pump();
    return StopCopy ? PROGRESS_CANCEL : PROGRESS_CONTINUE;
}
