#include "editor/OverwriteChoice.h"

#include <QRadioButton>

OverwriteMode OverwriteChoice::mode() const
{
    for (int i = 0; i < int(m_items.size()); ++i) {
        if (m_items[i]->isChecked())
            return overwriteModeOf(i);
    }
    return OverwriteMode::None;
}

void OverwriteChoice::setMode(OverwriteMode mode)
{
    // No item checked is a state exclusive buttons refuse.
    const int index = itemIndexOf(mode);
    for (int i = 0; i < int(m_items.size()); ++i) {
        QRadioButton *item = m_items[i];
        item->setAutoExclusive(false);
        item->setChecked(i == index);
        item->setAutoExclusive(true);
    }
}
