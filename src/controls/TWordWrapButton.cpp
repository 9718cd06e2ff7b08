#include "controls/TWordWrapButton.h"

#include "controls/WrappedText.h"

#include <QStyleOptionButton>
#include <QStylePainter>

TWordWrapButton::TWordWrapButton(QWidget *parent) : QPushButton(parent)
{
}

void TWordWrapButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    const int margin = 3;
    const QRect area = rect().adjusted(margin, margin, -margin, -margin);
    const WrappedText lines(option.text, font(), area.width());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    const int top = area.top() + qMax(0, (area.height() - lines.size().height()) / 2);
    lines.draw(painter, QPoint(area.left(), top), true);
}
