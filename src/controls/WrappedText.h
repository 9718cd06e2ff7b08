#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class QFont;
class QPainter;

// Text broken into lines at the width of `width`, between words: at blanks
// and, in Japanese, between runs of kanji, hiragana and katakana; inside a
// word only when the word alone is wider than the line. Line breaks in the
// text start new lines. Lines are set at the compact pitch of the classic
// desktop (1.2 em) rather than the tall pitch of CJK fonts, so that captions
// fit the heights they were laid out for.
struct WrappedText {
    WrappedText(const QString &text, const QFont &font, int width);

    QSize size() const { return m_size; }
    // The lines as drawn.
    QStringList lines() const;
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
