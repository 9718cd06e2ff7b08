#pragma once

#include <QList>
#include <QRect>
#include <QString>

class QFont;
class QPainter;

// Text broken into lines at the width of `width` (Japanese breaks between any
// two characters; line breaks in the text start new lines), with the compact
// line pitch of the classic desktop (1.2 em) rather than the tall pitch of
// CJK fonts, so that captions fit the heights they were laid out for.
struct WrappedText {
    WrappedText(const QString &text, const QFont &font, int width);

    QSize size() const { return m_size; }
    // Draws the lines from `topLeft`, each centred in `width` when asked.
    void draw(QPainter &painter, QPoint topLeft, bool centred) const;

private:
    struct Line {
        int start;
        int length;
        qreal width;
    };
    QString m_text;
    QList<Line> m_lines;
    int m_width;
    int m_pitch;
    int m_ascent;
    QSize m_size;
};
