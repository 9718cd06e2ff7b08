#pragma once

#include "platform/FileCopy.h"
#include "platform/Folder.h"
#include "platform/NameRules.h"
#include "platform/NativeName.h"

#include <QHash>
#include <QSet>
#include <QString>

// What a run has written, row by row, so that a later source never replaces
// one of the run's own copies without a word, and which rows lost their copy
// to a later source. A copy is known by its identity, and by its place as
// its file system compares names (Folder::placeOf) where the identity cannot
// tell (a file system that gives each spelling of a name an identity of its
// own, or a copy whose identity the system did not tell). Every call names
// the row and the folder it is about, so copies of several rows may be
// noted in any order.
class RunLedger {
public:
    // How the file system of `folder` compares names, asked once per device.
    const platform::NameRules &rulesOf(const platform::Folder &folder);

    // Whether the entry of identity `id` is a copy of this run.
    bool wrote(const platform::FileId &id) const { return m_ids.contains(id); }
    // Whether some copy is known by its place only.
    bool knowsPlaces() const { return !m_places.isEmpty(); }
    // The row whose source wrote the entry `name` of `folder` as it is now,
    // or -1: by its identity, or by its place where the run had to note that.
    qsizetype rowAt(const platform::Folder &folder, const platform::NativeName &name);

    // Notes the copy `outcome` that the source of `row` wrote into `folder`.
    // A copy of the run that it replaced leaves that copy's row not copied
    // completely, `row` included (two names of a tree that the target's file
    // system takes for one). Gives the place noted for the copy: empty where
    // its identity tells it.
    QString noteCopy(const platform::CopyOutcome &outcome, const platform::Folder &folder,
                     qsizetype row);
    // Notes that the copy of `row` was replaced.
    void noteReplaced(qsizetype row) { m_replacedRows.insert(row); }
    // The rows whose copy a later source of the run replaced.
    const QSet<qsizetype> &replacedRows() const { return m_replacedRows; }

private:
    QHash<platform::FileId, qsizetype> m_ids;
    QHash<QString, qsizetype> m_places;
    QHash<quint64, platform::NameRules> m_rules;
    QSet<qsizetype> m_replacedRows;
};
