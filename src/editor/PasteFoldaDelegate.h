#pragma once

#include <QFont>
#include <QStyledItemDelegate>

// Draws the rows of the destination list: 20 pixels high, in the list's own
// design font (the window's font rule does not reach it), the text 2 pixels
// from the left and vertically centred; selected rows in the highlight
// colours (dimmed while the list has no focus), others on the list's
// background in black. Each row is as wide as the list's horizontal scroll
// extent.
class PasteFoldaDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    PasteFoldaDelegate(const QFont &font, int scrollExtent, QObject *parent);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The face to draw with where the design face is not installed, so that
    // Japanese text keeps Japanese glyph forms.
    void setFallbackFamily(const QString &family);
    QFont rowFont() const { return m_font; }

    static constexpr int RowHeight = 20;

private:
    QFont m_font;
    int m_scrollExtent;
};
