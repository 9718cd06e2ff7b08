#pragma once

#include <QProxyStyle>

// Draws the captions of tabs standing at the left or right side upright, one
// character under the other, below the tab's image, as vertical Japanese text
// reads. Tabs on such a side get a fixed size.
class VerticalTabStyle : public QProxyStyle {
    Q_OBJECT

public:
    // `tabLength` runs along the side, `tabThickness` across it.
    VerticalTabStyle(QStyle *base, int tabLength, int tabThickness);

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;

    // Characters that vertical writing shows turned by a quarter (the long
    // vowel mark, dashes, brackets).
    static bool isRotatedInVerticalText(QChar c);

private:
    int m_tabLength;
    int m_tabThickness;
};
