#pragma once

#include "controls/VerticalTabStyle.h"

#include <QColor>

// The program's look on a base style: upright side-tab captions, and a focus
// frame that stands out in the dark palette on every control that takes the
// focus (buttons, check boxes, radio buttons, lists and their current row,
// edits, the tab bar), drawn whatever moved the focus there.
class GraphiteStyle : public VerticalTabStyle {
    Q_OBJECT

public:
    GraphiteStyle(QStyle *base, int tabLength, int tabThickness);

    // The colour of the focus frame.
    static QColor focusColour();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override;
};
