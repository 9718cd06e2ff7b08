#pragma once

#include "copy/OverwriteMode.h"

#include <array>

class QRadioButton;

// The overwrite choice of the settings tab (RadioGroupOverWrite): its three
// items in index order, read and set as an OverwriteMode.
class OverwriteChoice {
public:
    explicit OverwriteChoice(const std::array<QRadioButton *, 3> &items) : m_items(items) {}

    OverwriteMode mode() const;
    // None leaves every item unchecked.
    void setMode(OverwriteMode mode);

private:
    std::array<QRadioButton *, 3> m_items;
};
