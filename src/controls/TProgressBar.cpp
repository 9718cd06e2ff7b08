#include "controls/TProgressBar.h"

#include <QStyleOptionProgressBar>
#include <QStylePainter>

TProgressBar::TProgressBar(QWidget *parent) : QProgressBar(parent)
{
}

void TProgressBar::paintEvent(QPaintEvent *event)
{
    if (maximum() != minimum()) {
        QProgressBar::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    // Styles take 0 to 0 as busy; only the option changes, the widget keeps its range.
    option.minimum = 0;
    option.maximum = 1;
    option.progress = 0;
    painter.drawControl(QStyle::CE_ProgressBar, option);
}
