/*
 * Lets the style draw the bare button, then draws the wrapped caption itself, breaking it anew at
 * the current width on each paint.
 */
#include "controls/TWordWrapButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

TWordWrapButton::TWordWrapButton(QWidget *parent) : QPushButton(parent)
{
}

namespace {

constexpr int Margin = 3;

} // namespace

WrappedText TWordWrapButton::caption() const
{
    // Must equal the width of the area in paintEvent, within which draw centres each line.
    return WrappedText(text(), font(), width() - 2 * Margin);
}

void TWordWrapButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    const QRect area = rect().adjusted(Margin, Margin, -Margin, -Margin);
    const WrappedText lines = caption();
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    // A caption taller than the area starts at its top instead of above it.
    const int top = area.top() + qMax(0, (area.height() - lines.size().height()) / 2);
    lines.draw(painter, QPoint(area.left(), top), true);
}
