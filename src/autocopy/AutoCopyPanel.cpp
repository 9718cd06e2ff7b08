#include "autocopy/AutoCopyPanel.h"

#include "ui/EventPump.h"
#include "ui/WindowContext.h"
#include "ui/Messages.h"
#include "operations/OperationFile.h"

#include <QCheckBox>
#include <QLabel>
#include <QTimer>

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

AutoCopyPanel::AutoCopyPanel(const AutoCopyControls &controls, const WindowContext &context,
                             std::function<bool(QString *name, QString *path)> selectedOperation,
                             std::function<bool()> copyRunning, QObject *parent)
    : QObject(parent), m_ui(controls), m_messages(context.messages), m_events(context.events),
      m_selectedOperation(std::move(selectedOperation)), m_copyRunning(std::move(copyRunning)),
      Timer1(new QTimer(this))
{
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
}

void AutoCopyPanel::showGeneralCaption()
{
    m_ui.checkBox->setText(
        QStringLiteral("選択したコピー操作のコピー元ファイルが本ソフト起動中に変更されたら、自動的"
                       "にコピーする。") +
        QLatin1Char('\n') +
        QStringLiteral("(選択したコピー操作のコピー元ファイル数合計が100個以下の場合)"));
}

void AutoCopyPanel::switched()
{
    QString name, path;
    if (!m_ui.checkBox->isChecked()) {
        m_watch.stop();
    } else if (m_selectedOperation(&name, &path)) {
        name = Messages::quoted(name);
        // A file that is gone reads as an operation without entries.
        const Operation operation = OperationFile::read(path);
        if (m_watch.start(operation.CopyFiles, operation.PasteFoldas)) {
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
            m_ui.checkBox->setChecked(false);
            m_ui.checkBox->setEnabled(false);
            m_watch.stop();
        }
    }
    m_ui.result->clear();
    m_events.pumpNow();
    // The box as it is after the turn: a handler in it may have switched it.
    if (m_ui.checkBox->isChecked())
        Timer1->start();
    else
        Timer1->stop();
}

void AutoCopyPanel::tick()
{
    if (!m_watch.due())
        return;
    if (m_copyRunning())
        return;
    if (!m_ui.checkBox->isChecked() || m_watch.autoCopyFilesCount() <= 0)
        return;
    WindowAutoCopyHost host(m_messages, *m_ui.result);
    m_watch.runPass(host);
}

void AutoCopyPanel::operationSelected(bool any, const QString &name)
{
    if (m_ui.checkBox->isChecked())
        m_ui.checkBox->setChecked(false);
    Timer1->stop();
    m_ui.checkBox->setEnabled(any);
    if (any) {
        const QString quoted = Messages::quoted(name);
        m_ui.checkBox->setText(
            quoted +
            QStringLiteral(
                "のコピー元ファイルが本ソフト起動中に変更されたら、自動的にコピーする。") +
            QLatin1Char('\n') + QLatin1Char('(') + quoted +
            QStringLiteral("のコピー元ファイル数合計が100個以下の場合)"));
    }
    m_ui.result->clear();
}

void AutoCopyPanel::stop()
{
    // A pass under way is always one that a save runs inside of, in one of
    // its boxes: waiting for it to end would never end. The watch stops now,
    // and that pass ends as soon as its box closes, copying nothing more.
    m_ui.checkBox->setChecked(false);
    m_watch.stop();
    Timer1->stop();
}

void AutoCopyPanel::operationSaved()
{
    if (m_ui.checkBox->isChecked())
        stop();
}
