#pragma once

#include "controls/WrappedText.h"

#include <QCheckBox>

// A check box whose caption wraps within the box's width, with the indicator
// at the top left; line breaks in the caption start new lines.
class TWordWrapCheckBox : public QCheckBox {
    Q_OBJECT

public:
    explicit TWordWrapCheckBox(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    // The caption broken into lines as the box shows it.
    WrappedText caption() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QRect textRect() const;
};
