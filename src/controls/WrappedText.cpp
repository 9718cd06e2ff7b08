#include "controls/WrappedText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

WrappedText::WrappedText(const QString &text, const QFont &font, int width)
    : m_text(text), m_width(width)
{
    const QFontMetricsF metrics(font);
    const qreal em = font.pixelSize() > 0 ? font.pixelSize() : metrics.height() / 1.2;
    m_pitch = static_cast<int>(std::ceil(em * 1.2));
    m_ascent = static_cast<int>(std::ceil(metrics.ascent() - (metrics.height() - m_pitch) / 2));

    QString normalised = text;
    normalised.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(normalised, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        m_lines.append({line.textStart(), line.textLength(), line.naturalTextWidth()});
    }
    layout.endLayout();
    m_size = QSize(width, m_pitch * static_cast<int>(m_lines.size()));
}

void WrappedText::draw(QPainter &painter, QPoint topLeft, bool centred) const
{
    int y = topLeft.y() + m_ascent;
    for (const Line &line : m_lines) {
        QString part = m_text.mid(line.start, line.length);
        while (part.endsWith(QLatin1Char('\n')) || part.endsWith(QChar::LineSeparator))
            part.chop(1);
        const int x =
            centred ? topLeft.x() + static_cast<int>((m_width - line.width) / 2) : topLeft.x();
        painter.drawText(QPoint(x, y), part);
        y += m_pitch;
    }
}
