#include "settings/SoundPlayLists.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

namespace vantrel {

namespace {

void swapEntries(SoundPlayLists& lists, qsizetype a, qsizetype b) {
    lists.lstSound.entries.swapItemsAt(a, b);
    lists.lstSoundList.entries.swapItemsAt(a, b);
}

bool isEntry(const SoundPlayLists& lists, qsizetype index) {
    return index >= 0 && index < lists.count();
}

/// A name with a line break in it would come back from the list file as two entries.
bool fitsOnOneLine(const QString& path) {
    return !path.contains(u'\n') && !path.contains(u'\r');
}

} // namespace

void appendSounds(SoundPlayLists& lists, const QStringList& paths) {
    for (const QString& path : paths) {
        lists.lstSoundList.entries.append(GetFileName(path));
        lists.lstSound.entries.append(path);
    }
}

QList<qsizetype> lastToFirst(QList<qsizetype> rows) {
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void removeSounds(SoundPlayLists& lists, const QList<qsizetype>& rows) {
    for (const qsizetype row : lastToFirst(rows)) {
        if (isEntry(lists, row)) {
            lists.lstSound.entries.removeAt(row);
            lists.lstSoundList.entries.removeAt(row);
        }
    }
}

std::optional<qsizetype> moveSoundUp(SoundPlayLists& lists, qsizetype current) {
    if (!isEntry(lists, current) || current == 0) {
        return std::nullopt;
    }
    swapEntries(lists, current - 1, current);
    setCurrentSound(lists, current - 1);
    return current - 1;
}

std::optional<qsizetype> moveSoundDown(SoundPlayLists& lists, qsizetype current) {
    if (!isEntry(lists, current) || current == lists.count() - 1) {
        return std::nullopt;
    }
    swapEntries(lists, current, current + 1);
    setCurrentSound(lists, current + 1);
    return current + 1;
}

void setCurrentSound(SoundPlayLists& lists, qsizetype index) {
    const qsizetype position = isEntry(lists, index) ? index : -1;
    lists.lstSound.position = position;
    lists.lstSoundList.position = position;
}

QStringList droppedFilePaths(const QMimeData& data) {
    QStringList paths;
    const QList<QUrl> urls = data.urls();
    for (const QUrl& url : urls) {
        // A folder may come with a closing separator; without it the folder keeps its name.
        const QString path = url.isLocalFile() ? QDir::cleanPath(url.toLocalFile()) : QString();
        if (!path.isEmpty() && fitsOnOneLine(path)) {
            paths.append(path);
        }
    }
    return paths;
}

QStringList soundFileNames(const QString& folder) {
    // Patterns match without regard to case, as the file lists always have: "BELL.WAV" is a sound.
    return QDir(folder).entryList(kSoundFilePatterns, QDir::Files,
                                  QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
}

} // namespace vantrel
