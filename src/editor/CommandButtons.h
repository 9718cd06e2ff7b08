#pragma once

#include <QObject>

class ListPanel;
class QPushButton;

// Copy, Move and Save of the settings tab, enabled by what the two lists
// hold and which of their rows are selected.
class CommandButtons : public QObject {
    Q_OBJECT

public:
    CommandButtons(QPushButton *copy, QPushButton *move, QPushButton *save,
                   const ListPanel &sources, const ListPanel &destinations, QObject *parent);

    // Copy and Move: both lists hold rows, and each list that uses only its
    // selected rows has a selection.
    void applyCommandRule();
    // Save: both lists hold rows.
    void applySaveRule();
    // "選択したもののみ" of one list was switched: switched on without a
    // selection it disables Copy and Move; switched off it enables them
    // when the other list allows.
    void selectedOnlySwitched(const ListPanel &list);
    // Nothing can run or be saved.
    void disableAll();
    // Whether a run can start now.
    bool canRun() const;

private:
    QPushButton *m_copy, *m_move, *m_save;
    const ListPanel &m_sources;
    const ListPanel &m_destinations;
};
