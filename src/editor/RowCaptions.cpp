#include "editor/RowCaptions.h"

#include <QAbstractItemModel>

RowCaptions::RowCaptions(const QAbstractItemModel &model, int column)
    : m_model(model), m_column(column)
{
    // Captions are never edited in place; rows come and go. Rows inserted
    // are counted, to be told apart from the add's own (appended).
    const auto changed = [this] { m_stale = true; };
    QObject::connect(
        &model, &QAbstractItemModel::rowsInserted, &m_watch,
        [this](const QModelIndex &, int first, int last) { m_inserted += last - first + 1; });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &m_watch, changed);
    QObject::connect(&model, &QAbstractItemModel::rowsMoved, &m_watch, changed);
    QObject::connect(&model, &QAbstractItemModel::modelReset, &m_watch, changed);
    QObject::connect(&model, &QAbstractItemModel::layoutChanged, &m_watch, changed);
}

bool RowCaptions::contains(const QString &caption)
{
    if (m_stale || m_inserted != 0)
        reread();
    return m_captions.contains(caption);
}

void RowCaptions::adding(const QString &caption)
{
    m_pending.append(caption);
    m_captions.insert(caption);
}

void RowCaptions::joined()
{
    // Anything more than these rows since the last answer: read the list
    // again.
    if (m_inserted != m_pending.size())
        m_stale = true;
    m_inserted = 0;
    m_pending.clear();
}

void RowCaptions::reread()
{
    m_captions.clear();
    m_inserted = 0;
    const int rows = m_model.rowCount();
    m_captions.reserve(rows + m_pending.size());
    for (int row = 0; row < rows; ++row)
        m_captions.insert(m_model.index(row, m_column).data().toString());
    for (const QString &caption : std::as_const(m_pending))
        m_captions.insert(caption);
    m_stale = false;
}
