#pragma once

#include "storage/ListFiles.h"

#include <QList>
#include <QStringList>
#include <utility>

class QMimeData;
class QUrl;

namespace vantrel {

/// The most entries the picture play list holds: its entries are counted with 16-bit signed
/// numbers.
inline constexpr qsizetype kMaxPlayListEntries = 32767;

/// A play list as the settings dialog keeps it: the full paths, in play order. The name shown
/// for an entry is worked out from its path whenever it is asked for, so nothing beside the
/// paths can fall out of step with them.
struct PlayList {
    TextList paths;

    qsizetype count() const { return paths.count(); }
    QString path(qsizetype index) const { return paths.entries.value(index); }
    /// The name the user sees: the file name with its extension.
    QString name(qsizetype index) const { return GetFileName(path(index)); }
    /// Makes `index` the current entry; an index that names no entry makes none current.
    void setPosition(qsizetype index);
};

/// Appends the paths at the end, in the order given, with no test of type or repeats. With a
/// `limit` (0 for none), a list that reaches it takes no more: the paths added so far stay, and
/// Failure 6 (overflow) follows.
void appendEntries(PlayList& list, const QStringList& paths, qsizetype limit = 0);
/// How many of `wanted` more entries a list of `count` takes under `limit` (0 for none).
qsizetype roomFor(qsizetype count, qsizetype wanted, qsizetype limit);

/// Changes places of entry `index` and the one before it; the moved entry becomes current.
/// Returns false, changing nothing, for the first entry or an index out of range.
bool moveEntryUp(PlayList& list, qsizetype index);
/// The same with the entry after it; false for the last entry or an index out of range.
bool moveEntryDown(PlayList& list, qsizetype index);

/// Removes `count` entries from `first` on.
void removeEntries(PlayList& list, qsizetype first, qsizetype count);
/// Removes the entries at `rows` (any order, repeats and rows out of range allowed) in one pass.
void removeEntryRows(PlayList& list, const QList<qsizetype>& rows);
/// Runs of neighbouring rows, each as (first, count), the last run first: removing them in
/// this order leaves the rows of the runs still to come where they were. Rows out of range of
/// `count` entries are left out.
QList<std::pair<qsizetype, qsizetype>> rowRunsFromLast(QList<qsizetype> rows, qsizetype count);

/// The local files and folders that a drop carries as a list of files (text/uri-list), in its
/// order. Addresses that name no local file are left out, and so are names with a line break,
/// which the list file would read back as two entries.
QStringList droppedFiles(const QMimeData& data);

/// The file address of a local path, which droppedFiles reads back to the same path, byte for
/// byte (QUrl::fromLocalFile loses a name that is not valid UTF-8).
QUrl fileUrl(const QString& path);

/// The names of the files lying directly in `folder`, as the storage lists them (hidden files
/// left out, alphabetical regardless of case), so the file lists show what the saver's first
/// run takes and in its order. With `patterns`, only the names matching one of them without
/// regard to case. Empty when the folder cannot be read.
QStringList folderFileNames(const QString& folder, const QStringList& patterns = {});

/// The patterns of the sound files: what the player reads.
QStringList soundFilePatterns();

} // namespace vantrel
