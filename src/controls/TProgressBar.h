#pragma once

#include <QProgressBar>

// A progress bar that shows an empty bar, not a busy animation, when its
// maximum is 0 (a run with nothing to count).
class TProgressBar : public QProgressBar {
    Q_OBJECT

public:
    explicit TProgressBar(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
