#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QAbstractItemModel;

// The captions of a list's rows for the exact duplicate test of an add.
// An add lets events run, and its messages open boxes with event loops of
// their own; a handler reached there may add or remove rows. Any such change
// makes the set read the list again before its next answer, so it always
// answers for the list as it is, not as it was when the add began.
class RowCaptions {
public:
    explicit RowCaptions(const QAbstractItemModel &model, int column = 0);

    // Whether a row of the list, or one of the add about to join it, has
    // `caption`.
    bool contains(const QString &caption);
    // A row of the add that joins the list later (joined).
    void adding(const QString &caption);
    // The rows being added have just joined the list, in one go, with no
    // turn in between.
    void joined();

private:
    void reread();

    const QAbstractItemModel &m_model;
    int m_column;
    QSet<QString> m_captions; // the list's and the pending rows'
    QStringList m_pending;
    bool m_stale = true;
    qsizetype m_inserted = 0; // rows inserted since the set was last right
    QObject m_watch;          // ends the connections with the set
};
