/*
 * Keeps the path list and the name list of a play list in step: every edit here changes both at
 * the same index, and each move also sets the current entry of both. The row helpers either mark
 * the rows of a selection or group them into runs that are removed from the end. The drop and
 * folder helpers turn dropped addresses, or a folder's picture files, into plain lists of paths or
 * names for the model to append.
 */
#include "settings/PlayLists.h"

#include "storage/Failure.h"

#include <QDir>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

namespace vantrel {

namespace {

void swapWithNext(PlayLists& lists, qsizetype index) {
    lists.paths.entries.swapItemsAt(index, index + 1);
    lists.names.entries.swapItemsAt(index, index + 1);
}

// One pattern per format the image reader reports, so png gives *.png.
QStringList pictureNameFilters() {
    QStringList filters;
    const QList<QByteArray> formats = QImageReader::supportedImageFormats();
    for (const QByteArray& format : formats) {
        filters.append(QStringLiteral("*.") + QString::fromLatin1(format));
    }
    return filters;
}

} // namespace

void PlayLists::setPosition(qsizetype index) {
    paths.position = index;
    names.position = index;
}

void appendEntries(PlayLists& lists, const QStringList& paths) {
    // The max keeps room at zero when the list already holds more than the limit. With 32760
    // entries and 10 paths, room and taken are both 7: seven entries are added, then Overflow is
    // thrown.
    const qsizetype room = std::max<qsizetype>(0, kMaxPlayListEntries - lists.count());
    const qsizetype taken = std::min(room, paths.size());
    lists.paths.entries.reserve(lists.count() + taken);
    lists.names.entries.reserve(lists.count() + taken);
    for (qsizetype i = 0; i < taken; ++i) {
        lists.paths.entries.append(paths[i]);
        lists.names.entries.append(GetFileName(paths[i]));
    }
    if (taken < paths.size()) {
        throw Failure(failure::Overflow);
    }
}

bool moveEntryUp(PlayLists& lists, qsizetype index) {
    if (index <= 0 || index >= lists.count()) {
        return false;
    }
    // Index 3 swaps entries 2 and 3, and entry 2 becomes current.
    swapWithNext(lists, index - 1);
    lists.setPosition(index - 1);
    return true;
}

bool moveEntryDown(PlayLists& lists, qsizetype index) {
    if (index < 0 || index + 1 >= lists.count()) {
        return false;
    }
    swapWithNext(lists, index);
    lists.setPosition(index + 1);
    return true;
}

void removeEntries(PlayLists& lists, qsizetype first, qsizetype count) {
    lists.paths.entries.remove(first, count);
    lists.names.entries.remove(first, count);
}

void removeEntryRows(PlayLists& lists, const QList<qsizetype>& rows) {
    // Marking the rows first means repeated or out-of-range rows cost nothing; the unmarked
    // entries are then copied in one pass.
    QList<bool> gone(lists.count(), false);
    for (const qsizetype row : rows) {
        if (row >= 0 && row < gone.size()) {
            gone[row] = true;
        }
    }
    PlayLists kept;
    for (qsizetype i = 0; i < gone.size(); ++i) {
        if (!gone[i]) {
            kept.paths.entries.append(lists.paths.entries[i]);
            kept.names.entries.append(lists.names.entries[i]);
        }
    }
    lists.paths.entries = std::move(kept.paths.entries);
    lists.names.entries = std::move(kept.names.entries);
}

QList<std::pair<qsizetype, qsizetype>> rowRunsFromLast(QList<qsizetype> rows) {
    // Rows 2,3,7,6,3 sort down and lose the repeat to give 7,6,3,2, which become the runs (6,2)
    // and (2,2).
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<std::pair<qsizetype, qsizetype>> runs;
    for (const qsizetype row : std::as_const(rows)) {
        if (!runs.isEmpty() && runs.last().first == row + 1) {
            runs.last() = {row, runs.last().second + 1};
        } else {
            runs.append({row, 1});
        }
    }
    return runs;
}

QStringList droppedFiles(const QMimeData& data) {
    QStringList files;
    const QList<QUrl> urls = data.urls();
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            files.append(QDir::toNativeSeparators(url.toLocalFile()));
        }
    }
    return files;
}

QStringList pictureFileNames(const QString& folder) {
    // Built once, at the first call.
    static const QStringList filters = pictureNameFilters();
    return QDir(folder).entryList(filters, QDir::Files,
                                  QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
}

} // namespace vantrel
