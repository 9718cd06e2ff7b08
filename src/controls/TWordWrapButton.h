#pragma once

#include <QPushButton>

// A push button whose caption wraps onto several lines, centred.
class TWordWrapButton : public QPushButton {
    Q_OBJECT

public:
    explicit TWordWrapButton(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
