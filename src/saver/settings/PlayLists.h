#pragma once

#include "storage/ListFiles.h"

#include <QList>
#include <QStringList>
#include <utility>

class QMimeData;

namespace vantrel {

/// The most entries a play list holds: its entries are counted with 16-bit signed numbers.
inline constexpr qsizetype kMaxPlayListEntries = 32767;

/// A play list as the settings dialog keeps it: the full paths, and beside them, at the same
/// index, the names shown to the user. Every operation below keeps the two in step.
struct PlayLists {
    TextList paths;
    TextList names;

    qsizetype count() const { return paths.count(); }
    /// Makes `index` the current entry of both lists (-1 for none).
    void setPosition(qsizetype index);
};

/// Appends each path with its display name at the end, in the order given. A list that
/// reaches its limit takes no more: the paths added so far stay, and Failure 6 (overflow)
/// follows.
void appendEntries(PlayLists& lists, const QStringList& paths);

/// Changes places of entry `index` and the one before it; the moved entry becomes current.
/// Returns false, changing nothing, for the first entry or an index out of range.
bool moveEntryUp(PlayLists& lists, qsizetype index);
/// The same with the entry after it; false for the last entry or an index out of range.
bool moveEntryDown(PlayLists& lists, qsizetype index);

/// Removes `count` entries from `first` on, from both lists.
void removeEntries(PlayLists& lists, qsizetype first, qsizetype count);

/// Removes the entries at `rows` (any order, repeats allowed) from both lists in one pass.
void removeEntryRows(PlayLists& lists, const QList<qsizetype>& rows);

/// Runs of neighbouring rows, each as (first, count), the last run first: removing them in
/// this order leaves the rows of the runs still to come where they were.
QList<std::pair<qsizetype, qsizetype>> rowRunsFromLast(QList<qsizetype> rows);

/// The local files that a drop carries as a list of files (text/uri-list), in its order.
/// Addresses that name no local file are left out.
QStringList droppedFiles(const QMimeData& data);

/// The names of the picture files lying directly in `folder` (the formats the picture view
/// reads, matched by extension, without regard to case), hidden files left out, sorted by name.
/// Empty when the folder cannot be read.
QStringList pictureFileNames(const QString& folder);

} // namespace vantrel
