/*
 * Paints the rows entirely by hand, without the base class, so style extras such as icons or a
 * focus frame do not appear. setFallbackFamily() changes the font for later paints but requests no
 * repaint itself.
 */
#include "editor/PasteFoldaDelegate.h"

#include <QApplication>
#include <QPainter>

PasteFoldaDelegate::PasteFoldaDelegate(const QFont &font, int scrollExtent, QObject *parent)
    : QStyledItemDelegate(parent), m_font(font), m_scrollExtent(scrollExtent)
{
}

void PasteFoldaDelegate::setFallbackFamily(const QString &family)
{
    // family() gives the first family, so a second call replaces the earlier fallback: A with
    // fallback B, called with C, becomes A, C.
    m_font.setFamilies({m_font.family(), family});
}

void PasteFoldaDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                               const QModelIndex &index) const
{
    painter->save();
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // The system's highlight, dimmed while the list does not have the focus.
    const QPalette system = QApplication::palette();
    const QPalette::ColorGroup group =
        option.state.testFlag(QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
    painter->fillRect(option.rect, selected ? system.color(group, QPalette::Highlight)
                                            : option.palette.color(QPalette::Base));
    painter->setPen(selected ? system.color(group, QPalette::HighlightedText) : QColor(Qt::black));
    painter->setFont(m_font);
    const QRect text = option.rect.adjusted(2, 0, 0, 0);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.data(Qt::DisplayRole).toString());
    painter->restore();
}

QSize PasteFoldaDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The width is fixed, not measured from the text, so the scroll range is the same for short
    // and long paths.
    return QSize(m_scrollExtent, RowHeight);
}
