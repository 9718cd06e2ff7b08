/*
 * Replaces two steps of the base style for tabs at the left or right side and passes everything
 * else on. sizeFromContents gives such tabs their fixed size; drawControl draws their label from
 * the top down, with y carrying the position from the icon through each character. The tab's
 * background is a separate element and stays with the base style.
 */
#include "controls/VerticalTabStyle.h"

#include <QPainter>
#include <QStyleOptionTab>

namespace {

bool isVertical(QTabBar::Shape shape)
{
    switch (shape) {
    case QTabBar::RoundedEast:
    case QTabBar::RoundedWest:
    case QTabBar::TriangularEast:
    case QTabBar::TriangularWest:
        return true;
    default:
        return false;
    }
}

} // namespace

VerticalTabStyle::VerticalTabStyle(QStyle *base, int tabLength, int tabThickness)
    : QProxyStyle(base), m_tabLength(tabLength), m_tabThickness(tabThickness)
{
}

bool VerticalTabStyle::isRotatedInVerticalText(QChar c)
{
    static const QString rotated =
        QStringLiteral("ー－―‐—～〜…‥（）()「」『』［］[]｛｝{}〈〉《》【】:：=＝-");
    return rotated.contains(c);
}

QSize VerticalTabStyle::sizeFromContents(ContentsType type, const QStyleOption *option,
                                         const QSize &size, const QWidget *widget) const
{
    if (type == CT_TabBarTab) {
        if (const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option)) {
            // The size computed from the caption is ignored, so a long caption does not lengthen
            // the tab.
            if (isVertical(tab->shape))
                return QSize(m_tabThickness, m_tabLength);
        }
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void VerticalTabStyle::drawControl(ControlElement element, const QStyleOption *option,
                                   QPainter *painter, const QWidget *widget) const
{
    const auto *tab = qstyleoption_cast<const QStyleOptionTab *>(option);
    if (element != CE_TabBarTabLabel || !tab || !isVertical(tab->shape)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }

    painter->save();
    const QRect r = tab->rect;
    int y = r.top() + 4;
    if (!tab->icon.isNull()) {
        const QSize iconSize = tab->iconSize.isValid() ? tab->iconSize : QSize(16, 16);
        const QIcon::Mode mode = (tab->state & State_Enabled) ? QIcon::Normal : QIcon::Disabled;
        const QPixmap pixmap =
            tab->icon.pixmap(iconSize, painter->device()->devicePixelRatio(), mode);
        // Centred across the tab by the logical icon size; the pixmap itself may hold more pixels
        // on a high-density screen.
        painter->drawPixmap(r.left() + (r.width() - iconSize.width()) / 2, y, pixmap);
        y += iconSize.height() + 2;
    }

    const QFontMetrics metrics = painter->fontMetrics();
    painter->setPen(
        tab->palette.color((tab->state & State_Enabled) ? QPalette::Active : QPalette::Disabled,
                           QPalette::WindowText));
    const QString text = tab->text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString glyph(text.at(i));
        // A character outside the basic plane takes two QChars; both go into one glyph, and the
        // index skips the second.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            glyph += text.at(++i);
        // Each "&" is dropped, so a doubled one leaves nothing in the caption either.
        if (glyph == QStringLiteral("&"))
            continue;
        const int advance = metrics.horizontalAdvance(glyph);
        const QRect cell(r.left(), y, r.width(), metrics.height());
        if (glyph.size() == 1 && isRotatedInVerticalText(glyph.at(0))) {
            painter->save();
            // Turned about the centre of its cell, the glyph has its width running down the tab.
            // That is why y then grows by the advance, not by the line height.
            painter->translate(cell.center());
            painter->rotate(90);
            painter->drawText(
                QRect(-advance / 2 - 1, -metrics.height() / 2, advance + 2, metrics.height()),
                Qt::AlignCenter, glyph);
            painter->restore();
            y += advance;
        } else {
            painter->drawText(cell, Qt::AlignHCenter | Qt::AlignTop, glyph);
            y += metrics.height();
        }
        // Characters that would start below the tab are left out; the last one drawn may reach
        // past the edge.
        if (y > r.bottom())
            break;
    }
    painter->restore();

    if (tab->state.testFlag(State_HasFocus)) {
        QStyleOptionFocusRect focus;
        // Copies just the part common to all style options, such as state and palette; the
        // rectangle is then set one pixel inside the tab.
        focus.QStyleOption::operator=(*tab);
        focus.rect = r.adjusted(1, 1, -1, -1);
        // Going through proxy() lets a style wrapped around this one draw the frame.
        proxy()->drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
    }
}
