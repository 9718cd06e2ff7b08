#pragma once

#include <QWidget>

#include <memory>

class TFanfileMainForm;

namespace Ui {
class TCopyingForm;
}

// The progress window of copy and move runs: the operation, the file in
// hand with its bytes, a bar over all files of the run, and Cancel. Hidden
// between runs; being visible tells that a run is in progress.
class TCopyingForm : public QWidget {
    Q_OBJECT

public:
    // Created once, after the main window, whose font rule it applies to itself.
    explicit TCopyingForm(TFanfileMainForm &mainForm);
    ~TCopyingForm() override;

    Ui::TCopyingForm *form() const { return ui.get(); }

    void BtnCancelCopyClick(QObject *Sender);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FormCreate();
    bool FormCloseQuery();

    std::unique_ptr<Ui::TCopyingForm> ui;
    TFanfileMainForm &m_mainForm;
};
