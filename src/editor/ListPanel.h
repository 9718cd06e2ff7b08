#pragma once

#include <QObject>

// What the four buttons shared by the source list and the destination list
// do to the list they act on.
class ListPanel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Selects or deselects every row as one change of selection.
    virtual void setAllSelected(bool selected) = 0;
    // Removes the selected rows ("登録削除"); asks for a selection when none.
    virtual void removeSelected() = 0;
    // Removes every row ("全て登録削除").
    virtual void removeAll() = 0;
    // The list's rows, for whoever reads the lists to run or save them.
    virtual int count() const = 0;
    virtual bool hasSelection() const = 0;
    // Whether only the selected rows take part ("選択したもののみ").
    virtual bool selectedOnly() const = 0;

Q_SIGNALS:
    // Rows were added or removed: Copy, Move and Save follow.
    void rowsChanged();
    // The selection changed: Copy and Move follow.
    void selectionChanged();
    // Every row was removed by the user: no command is possible.
    void emptied();
};
