#pragma once

#include "storage/ListFiles.h"

#include <QList>
#include <QStringList>
#include <optional>

class QMimeData;

namespace vantrel {

/// The sound play list as two lists in step: entry i of one belongs to entry i of the other.
struct SoundPlayLists {
    TextList lstSound;     ///< full paths, in play order: what "sounds.txt" holds
    TextList lstSoundList; ///< the name shown for each path

    qsizetype count() const { return lstSound.count(); }
};

/// The file patterns of the available sounds: what the player can read.
inline const QStringList kSoundFilePatterns = {
    QStringLiteral("*.wav"), QStringLiteral("*.mid"), QStringLiteral("*.midi"),
    QStringLiteral("*.ogg"), QStringLiteral("*.mp3"), QStringLiteral("*.flac"),
};

/// Appends each path with its name, in the given order. Nothing is checked: any path is taken,
/// and a path already listed is listed again.
void appendSounds(SoundPlayLists& lists, const QStringList& paths);

/// `rows` from the last to the first, each once: the order in which removing them one by one
/// leaves every later index naming the entry it was given for.
QList<qsizetype> lastToFirst(QList<qsizetype> rows);

/// Removes the entries at `rows` (any order, repeats allowed) from both lists.
void removeSounds(SoundPlayLists& lists, const QList<qsizetype>& rows);

/// Exchanges the entry at `current` with the one before it; the moved entry's new index, or
/// nothing when there is no entry before it.
std::optional<qsizetype> moveSoundUp(SoundPlayLists& lists, qsizetype current);
/// Exchanges the entry at `current` with the one after it; the moved entry's new index, or
/// nothing when there is none after it.
std::optional<qsizetype> moveSoundDown(SoundPlayLists& lists, qsizetype current);

/// Makes `index` (or -1) the current entry of both lists.
void setCurrentSound(SoundPlayLists& lists, qsizetype index);

/// The local files and folders that a drop carries, in the order of the drop. Addresses that
/// are not local files are left out, and so are names with a line break, which the list file
/// cannot hold.
QStringList droppedFilePaths(const QMimeData& data);

/// The names of the sound files lying in `folder` (not in its sub-folders), sorted by name;
/// empty when the folder does not exist.
QStringList soundFileNames(const QString& folder);

} // namespace vantrel
