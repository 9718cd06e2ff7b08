/*
 * Draws the indicator and the wrapped caption separately instead of using the style's whole check
 * box. textRect gives the space right of the indicator; caption breaks the text to that width, and
 * paintEvent draws the result there.
 */
#include "controls/TWordWrapCheckBox.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

TWordWrapCheckBox::TWordWrapCheckBox(QWidget *parent) : QCheckBox(parent)
{
}

QRect TWordWrapCheckBox::textRect() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect indicator = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    // QRect::right() is the last column inside, hence the 1: an indicator 13 wide at 0 ends at 12,
    // and the spacing starts at 13.
    const int left = indicator.right() + 1 +
                     style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, this);
    return QRect(left, 0, width() - left, height());
}

QSize TWordWrapCheckBox::sizeHint() const
{
    // Answers with the present size, so a layout asking for the hint does not undo the size the
    // box was given.
    return size().isValid() ? size() : QCheckBox::sizeHint();
}

WrappedText TWordWrapCheckBox::caption() const
{
    return WrappedText(text(), font(), textRect().width());
}

void TWordWrapCheckBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);

    QStyleOptionButton indicator = option;
    QRect box = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    // The indicator stands beside the first line, not in the middle of the box.
    const int lineHeight = fontMetrics().height();
    // A 13 pixel box beside a 20 pixel line starts at 3; one taller than the line starts at 0.
    box.moveTop(qMax(0, (lineHeight - box.height()) / 2));
    indicator.rect = box;
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, indicator);

    const QRect text = textRect();
    const WrappedText lines = caption();
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    lines.draw(painter, text.topLeft(), false);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = QRect(text.topLeft(), lines.size()).intersected(rect());
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

bool TWordWrapCheckBox::hitButton(const QPoint &pos) const
{
    // The whole widget takes clicks, every wrapped line and the blank space included.
    return rect().contains(pos);
}
