#pragma once

#include "controls/WrappedText.h"

#include <QPushButton>

// A push button whose caption wraps onto several lines, centred.
class TWordWrapButton : public QPushButton {
    Q_OBJECT

public:
    explicit TWordWrapButton(QWidget *parent = nullptr);

    // The caption broken into lines as the button shows it.
    WrappedText caption() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
