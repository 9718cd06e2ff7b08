// The auto-copy watch on the execute tab: CheckBoxAutoCopy switches it on
// and off for the selected operation, Timer1 runs its passes.
#include "app/Messages.h"
#include "app/TFanfileMainForm.h"
#include "copy/TCopyingForm.h"
#include "operations/OperationFile.h"
#include "ui_TFanfileMainForm.h"

namespace {

// A pass shows its failures in boxes and its last copy in the result label.
class WindowAutoCopyHost : public AutoCopyHost {
public:
    WindowAutoCopyHost(Messages &messages, QLabel &result) : m_messages(messages), m_result(result)
    {
    }

    void copyFailed() override
    {
        m_messages.messageDlg(QStringLiteral("コピーに失敗しました。"), Messages::DialogKind::Error,
                              QMessageBox::Ok);
    }
    void fileUnreadable(const QString &text) override { m_messages.showErrorReport(text); }
    void showResult(const QString &text) override { m_result.setText(text); }

private:
    Messages &m_messages;
    QLabel &m_result;
};

} // namespace

void TFanfileMainForm::bindAutoCopyHandlers()
{
    // Whenever the box changes state, by the user or by the program.
    bind(ui->CheckBoxAutoCopy, &QCheckBox::toggled, &TFanfileMainForm::CheckBoxAutoCopyClick);
    bind(Timer1, &QTimer::timeout, &TFanfileMainForm::Timer1Timer);
}

void TFanfileMainForm::CheckBoxAutoCopyClick(QObject *)
{
    if (!ui->CheckBoxAutoCopy->isChecked()) {
        m_autoCopy.stop();
    } else if (QTreeWidgetItem *row = selectedOperationRow()) {
        const QString name = Messages::quoted(row->text(0));
        // A file that is gone reads as an operation without entries.
        const Operation operation = OperationFile::read(row->text(1));
        if (m_autoCopy.start(operation.CopyFiles, operation.PasteFoldas)) {
            m_messages.messageDlg(
                QStringLiteral("今後") + name +
                    QStringLiteral("のコピー元ファイルが変更されたら自動的にコピーします"),
                Messages::DialogKind::Information, QMessageBox::Ok);
        } else {
            m_messages.messageDlg(
                name +
                    QStringLiteral("のコピー元ファイル総数が100個以上のため自動コピーできません。"),
                Messages::DialogKind::Information, QMessageBox::Ok);
            // Runs this handler for the unchecked state.
            ui->CheckBoxAutoCopy->setChecked(false);
            ui->CheckBoxAutoCopy->setEnabled(false);
            m_autoCopy.stop();
        }
    }
    ui->LblAutoCopyResult->clear();
    m_events.pumpNow();
    // The box as it is after the turn: a handler in it may have switched it.
    if (ui->CheckBoxAutoCopy->isChecked())
        Timer1->start();
    else
        Timer1->stop();
}

void TFanfileMainForm::Timer1Timer(QObject *)
{
    if (!m_autoCopy.due())
        return;
    if (CopyingForm && CopyingForm->isVisible())
        return;
    if (!ui->CheckBoxAutoCopy->isChecked() || m_autoCopy.autoCopyFilesCount() <= 0)
        return;
    WindowAutoCopyHost host(m_messages, *ui->LblAutoCopyResult);
    m_autoCopy.runPass(host);
}

void TFanfileMainForm::StopAutoCopy()
{
    // A pass under way is always one that this save runs inside of, in one
    // of its boxes: waiting for it to end would never end. The watch stops
    // now, and that pass ends as soon as its box closes, copying nothing more.
    ui->CheckBoxAutoCopy->setChecked(false);
    m_autoCopy.stop();
    Timer1->stop();
}
