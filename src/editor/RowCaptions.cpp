/*
 * Keeps the captions of one model column in a hash set, so that a duplicate test need not scan the
 * rows. Model signals only mark the set stale; the next contains() pays for the reread.
 */
#include "editor/RowCaptions.h"

#include <QAbstractItemModel>

RowCaptions::RowCaptions(const QAbstractItemModel &model, int column)
    : m_model(model), m_column(column)
{
    // Captions are never edited in place; rows come and go.
    const auto changed = [this] { m_stale = true; };
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, &m_watch, changed);
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &m_watch, changed);
    QObject::connect(&model, &QAbstractItemModel::rowsMoved, &m_watch, changed);
    QObject::connect(&model, &QAbstractItemModel::modelReset, &m_watch, changed);
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, &m_watch, changed);
}

bool RowCaptions::contains(const QString &caption)
{
    if (m_stale)
        reread();
    return m_captions.contains(caption);
}

void RowCaptions::appended(const QString &caption)
{
    // Anything more than this row since the last answer: read the list again.
    if (m_captions.size() + 1 != m_model.rowCount())
        return;
    m_captions.insert(caption);
    // The append itself raised rowsInserted and set this flag. With 3 captions held and 4 rows
    // now, the insert brings the set level; with 5 rows the early return leaves it stale.
    m_stale = false;
}

void RowCaptions::reread()
{
    m_captions.clear();
    const int rows = m_model.rowCount();
    m_captions.reserve(rows);
    for (int row = 0; row < rows; ++row)
        m_captions.insert(m_model.index(row, m_column).data().toString());
    m_stale = false;
}
