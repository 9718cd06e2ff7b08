#include "controls/WrappedText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

enum class Script { Han, Hiragana, Katakana, Other };

Script scriptOf(QChar c)
{
    const ushort u = c.unicode();
    if ((u >= 0x3041 && u <= 0x309F))
        return Script::Hiragana;
    if ((u >= 0x30A0 && u <= 0x30FF) || (u >= 0x31F0 && u <= 0x31FF) ||
        (u >= 0xFF66 && u <= 0xFF9F))
        return Script::Katakana;
    if ((u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || u == 0x3005 ||
        u == 0x3006 || c.isSurrogate())
        return Script::Han;
    return Script::Other;
}

// Characters that never begin a line: closing marks, the small kana, the
// long vowel mark.
bool noLineStart(QChar c)
{
    static const QString chars = QStringLiteral("、。，．・：；？！ー…‥」』）】〕〉》］｝)]},.:;!?"
                                                "ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ");
    return chars.contains(c);
}

// Characters after which a line may end although a word goes on: the
// Japanese comma and full stop, closing brackets.
bool breakAfter(QChar c)
{
    static const QString chars = QStringLiteral("、。，．」』）】〕〉》］｝");
    return chars.contains(c);
}

// Where a line may break before position `i` (0 < i < text.size()): after
// blanks, after a Japanese comma, full stop or closing bracket, and between
// runs of different scripts (kanji, hiragana, katakana, other), which in
// Japanese falls between words far more often than inside one. Never inside
// a run, next to other punctuation, nor before a mark that cannot start a
// line.
bool breakBefore(const QString &text, qsizetype i)
{
    const QChar a = text.at(i - 1);
    const QChar b = text.at(i);
    if (b.isSpace() || b.isLowSurrogate() || noLineStart(b))
        return false;
    if (a.isSpace() || breakAfter(a))
        return true;
    if (a.isPunct() || b.isPunct() || a.isSymbol() || b.isSymbol())
        return false;
    return scriptOf(a) != scriptOf(b);
}

} // namespace

WrappedText::WrappedText(const QString &text, const QFont &font, int width)
    : m_text(text), m_width(width)
{
    const QFontMetricsF metrics(font);
    const qreal em = font.pixelSize() > 0 ? font.pixelSize() : metrics.height() / 1.2;
    m_pitch = static_cast<int>(std::ceil(em * 1.2));
    m_ascent = static_cast<int>(std::ceil(metrics.ascent() - (metrics.height() - m_pitch) / 2));

    const auto widthOf = [&](qsizetype start, qsizetype end) {
        QString part = text.mid(start, end - start);
        while (!part.isEmpty() && part.back().isSpace())
            part.chop(1);
        return metrics.horizontalAdvance(part);
    };
    const auto addLine = [&](qsizetype start, qsizetype end) {
        m_lines.append(
            {static_cast<int>(start), static_cast<int>(end - start), widthOf(start, end)});
    };

    // Each paragraph (a line of the text) is filled word by word; a word
    // wider than the whole line is broken between its characters.
    qsizetype paragraph = 0;
    while (paragraph <= text.size()) {
        qsizetype stop = text.indexOf(QLatin1Char('\n'), paragraph);
        if (stop < 0)
            stop = text.size();
        qsizetype lineStart = paragraph;
        qsizetype wordStart = paragraph;
        while (wordStart < stop) {
            qsizetype wordEnd = wordStart + 1;
            while (wordEnd < stop && !breakBefore(text, wordEnd))
                ++wordEnd;
            if (widthOf(lineStart, wordEnd) <= width) {
                wordStart = wordEnd;
                continue;
            }
            if (lineStart < wordStart) {
                addLine(lineStart, wordStart);
                lineStart = wordStart;
                continue;
            }
            // A word alone too wide: as many of its characters as fit.
            qsizetype end = wordStart + 1;
            while (end < wordEnd &&
                   (text.at(end).isLowSurrogate() || widthOf(lineStart, end + 1) <= width))
                ++end;
            addLine(lineStart, end);
            lineStart = wordStart = end;
        }
        if (lineStart < stop || stop == paragraph)
            addLine(lineStart, stop);
        paragraph = stop + 1;
    }
    m_size = QSize(width, m_pitch * static_cast<int>(m_lines.size()));
}

QStringList WrappedText::lines() const
{
    QStringList result;
    for (const Line &line : m_lines) {
        QString part = m_text.mid(line.start, line.length);
        while (!part.isEmpty() && part.back().isSpace())
            part.chop(1);
        result.append(part);
    }
    return result;
}

void WrappedText::draw(QPainter &painter, QPoint topLeft, bool centred) const
{
    int y = topLeft.y() + m_ascent;
    const QStringList parts = lines();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const int x = centred ? topLeft.x() + static_cast<int>((m_width - m_lines.at(i).width) / 2)
                              : topLeft.x();
        painter.drawText(QPoint(x, y), parts.at(i));
        y += m_pitch;
    }
}
