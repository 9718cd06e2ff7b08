#include "ui/GraphiteStyle.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPushButton>
#include <QStyleOption>

namespace {

// A frame two pixels wide just inside `rect`.
void drawFocusFrame(QPainter *painter, const QRect &rect, qreal radius)
{
    if (rect.width() < 4 || rect.height() < 4)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, radius > 0);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(GraphiteStyle::focusColour(), 2));
    painter->drawRoundedRect(QRectF(rect).adjusted(1, 1, -1, -1), radius, radius);
    painter->restore();
}

bool isItemView(const QWidget *widget)
{
    return qobject_cast<const QAbstractItemView *>(widget) != nullptr;
}

} // namespace

GraphiteStyle::GraphiteStyle(QStyle *base, int tabLength, int tabThickness)
    : VerticalTabStyle(base, tabLength, tabThickness)
{
}

QColor GraphiteStyle::focusColour()
{
    // Light aqua: clear on the graphite surfaces and on the lists' own
    // purple and lime.
    return QColor(0x6c, 0xe0, 0xff);
}

void GraphiteStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option,
                                  QPainter *painter, const QWidget *widget) const
{
    const bool focused = option->state.testFlag(State_HasFocus);
    switch (element) {
    case PE_FrameFocusRect:
        // Push buttons show the focus on their whole face (drawControl).
        if (!qobject_cast<const QPushButton *>(widget))
            drawFocusFrame(painter, option->rect, 0);
        return;
    case PE_Frame:
    case PE_FrameLineEdit:
        VerticalTabStyle::drawPrimitive(element, option, painter, widget);
        if (focused && (element == PE_FrameLineEdit || isItemView(widget)))
            drawFocusFrame(painter, option->rect, 0);
        return;
    default:
        VerticalTabStyle::drawPrimitive(element, option, painter, widget);
    }
}

void GraphiteStyle::drawControl(ControlElement element, const QStyleOption *option,
                                QPainter *painter, const QWidget *widget) const
{
    VerticalTabStyle::drawControl(element, option, painter, widget);
    if (element == CE_PushButtonBevel && option->state.testFlag(State_HasFocus))
        drawFocusFrame(painter, option->rect, 2);
}

int GraphiteStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                               const QWidget *widget) const
{
    // Lists get a frame wide enough to carry the focus frame around them.
    if (metric == PM_DefaultFrameWidth && isItemView(widget))
        return 2;
    return VerticalTabStyle::pixelMetric(metric, option, widget);
}
