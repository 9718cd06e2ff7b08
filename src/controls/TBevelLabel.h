#pragma once

#include <QColor>
#include <QLabel>

// A caption with an embossed or engraved look: copies of the text, shifted by
// a few pixels in a lighter and a darker colour, lie under the text drawn in
// the label's own colour (the WindowText colour of its palette). The text
// always starts at the top left corner.
class TBevelLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QColor HighLightColor READ HighLightColor WRITE setHighLightColor)
    Q_PROPERTY(QColor ShadowColor READ ShadowColor WRITE setShadowColor)
    Q_PROPERTY(BevelTypeValue BevelType READ BevelType WRITE setBevelType)
    Q_PROPERTY(uint BevelWidth READ BevelWidth WRITE setBevelWidth)
    Q_PROPERTY(bool ColorBrend READ ColorBrend WRITE setColorBrend)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE setAutoSize)

public:
    enum BevelTypeValue : quint8 { btLeftTop, btRightBottom, btRightTop, btLeftBottom, btNone };
    Q_ENUM(BevelTypeValue)

    explicit TBevelLabel(QWidget *parent = nullptr);

    QColor HighLightColor() const { return FHighLight; }
    QColor ShadowColor() const { return FShadow; }
    BevelTypeValue BevelType() const { return FBevelType; }
    uint BevelWidth() const { return FBevelWidth; }
    bool ColorBrend() const { return FColorBrend; }
    bool AutoSize() const { return FAutoSize; }

    void setHighLightColor(const QColor &value);
    void setShadowColor(const QColor &value);
    void setBevelType(BevelTypeValue value);
    void setBevelWidth(uint value); // 0 is stored as 1
    void setColorBrend(bool value);
    void setAutoSize(bool value);

    // The caption; with AutoSize on the label then takes the size of its text.
    // Hides QLabel::setText so that typed callers (and uic) come here.
    void setText(const QString &text);

    // Half-way blend of the red, green and blue components, rounded down.
    static QColor blend(const QColor &a, const QColor &b);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void adjustToText();

    QColor FHighLight = Qt::white;
    QColor FShadow = Qt::black;
    BevelTypeValue FBevelType = btRightBottom;
    uint FBevelWidth = 2;
    bool FColorBrend = true;
    bool FAutoSize = true;
};
