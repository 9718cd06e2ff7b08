#pragma once

#include "copy/RunReport.h"

#include <QDialog>

class Messages;
class QLabel;
class QPushButton;
class QTreeWidget;

// The report of a run that left anything not done: per destination each
// item, what happened and the system's reason, the total; the list can be
// copied to the clipboard and saved as UTF-8 text with tab-separated
// columns. Modal, over the main window.
class TRunReportForm : public QDialog {
    Q_OBJECT

public:
    TRunReportForm(const RunSummary &summary, Messages &messages, QWidget *parent);

    // The report as text, as the clipboard and the saved file get it.
    QString reportText() const;

    void BtnCopyReportClick(QObject *Sender);
    void BtnSaveReportClick(QObject *Sender);

    // The heading over the list.
    static QString heading(const RunSummary &summary);

private:
    void fill();

    RunSummary m_summary;
    Messages &m_messages;
    QLabel *LblRunReport;
    QTreeWidget *ListViewReport;
    QLabel *LblReportTotal;
    QPushButton *BtnCopyReport;
    QPushButton *BtnSaveReport;
    QPushButton *BtnCloseReport;
};
