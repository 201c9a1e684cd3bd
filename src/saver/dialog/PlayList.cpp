/*
 * Pure helpers that keep a PlayList's entries and current position in range as entries are added,
 * moved and removed, and that turn dropped URLs, file addresses and folder contents into lists of
 * paths. A path goes into an address as percent-encoded raw bytes and comes back out of a drop the
 * same way, so a file name that is not valid UTF-8 still names the same file. Appending honours an
 * optional limit, and removals take rows in any order.
 */
#include "dialog/PlayList.h"

#include "base/Failure.h"
#include "platform/FileNames.h"
#include "storage/Folders.h"

#include <QDir>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

namespace vantrel {

namespace {

bool isEntry(const PlayList& list, qsizetype index) {
    return index >= 0 && index < list.count();
}

bool fitsOnOneLine(const QString& path) {
    return !path.contains(u'\n') && !path.contains(u'\r');
}

/// The local path of a file address with its exact bytes: QUrl::toLocalFile would turn a name
/// that is not valid UTF-8 into another one.
QString localPathOf(const QUrl& url) {
    // The fully encoded path is plain ASCII, so toLatin1 loses nothing; percent decoding then
    // gives back the raw name bytes, so a byte written as "%E9" stays that single byte instead of
    // being replaced.
    const QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
    return platform::fileNameFromBytes(QByteArray::fromPercentEncoding(encoded));
}

} // namespace

void PlayList::setPosition(qsizetype index) {
    // Example: with 3 entries, index 2 becomes current, while index 3 or -1 leaves position at -1
    // (no current entry).
    paths.position = index >= 0 && index < count() ? index : -1;
}

qsizetype roomFor(qsizetype count, qsizetype wanted, qsizetype limit) {
    // Example: limit 32767, count 32760, wanted 10 gives clamp(7, 0, 10) = 7; a list already at or
    // past the limit gives 0; limit 0 gives all 10.
    return limit > 0 ? std::clamp<qsizetype>(limit - count, 0, wanted) : wanted;
}

void appendEntries(PlayList& list, const QStringList& paths, qsizetype limit) {
    const qsizetype taken = roomFor(list.count(), paths.size(), limit);
    // The entries that fit are appended before the overflow is thrown, so a caller that catches
    // Failure keeps them.
    list.paths.entries.append(paths.first(taken));
    if (taken < paths.size()) {
        throw Failure(failure::Overflow);
    }
}

bool moveEntryUp(PlayList& list, qsizetype index) {
    // Index 0 has nothing before it, so it is refused like an index out of range.
    if (!isEntry(list, index) || index == 0) {
        return false;
    }
    list.paths.entries.swapItemsAt(index - 1, index);
    list.setPosition(index - 1);
    return true;
}

bool moveEntryDown(PlayList& list, qsizetype index) {
    // Testing index + 1 refuses the last entry; the separate index < 0 test refuses -1, whose
    // neighbour 0 would otherwise pass as an entry.
    if (!isEntry(list, index + 1) || index < 0) {
        return false;
    }
    list.paths.entries.swapItemsAt(index, index + 1);
    list.setPosition(index + 1);
    return true;
}

void removeEntries(PlayList& list, qsizetype first, qsizetype count) {
    list.paths.entries.remove(first, count);
}

void removeEntryRows(PlayList& list, const QList<qsizetype>& rows) {
    // Marking rows first makes repeats and out-of-range rows harmless, and one copying pass
    // replaces many shifting removals.
    QList<bool> gone(list.count(), false);
    for (const qsizetype row : rows) {
        if (isEntry(list, row)) {
            gone[row] = true;
        }
    }
    QStringList kept;
    kept.reserve(list.count());
    for (qsizetype i = 0; i < gone.size(); ++i) {
        if (!gone[i]) {
            kept.append(list.paths.entries[i]);
        }
    }
    list.paths.entries = std::move(kept);
}

QList<std::pair<qsizetype, qsizetype>> rowRunsFromLast(QList<qsizetype> rows, qsizetype count) {
    // Rows are sorted from highest down and repeats dropped, so each row can only extend the last
    // run downward. Example: rows {1, 3, 4} over 8 entries give (4,1) and then (3,2), after which
    // 1 starts (1,1); removing 3..4 first leaves row 1 where it was.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<std::pair<qsizetype, qsizetype>> runs;
    for (const qsizetype row : std::as_const(rows)) {
        if (row < 0 || row >= count) {
            continue;
        }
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
        // A folder may come with a closing separator; without it the folder keeps its name.
        const QString path = url.isLocalFile() ? QDir::cleanPath(localPathOf(url)) : QString();
        if (!path.isEmpty() && fitsOnOneLine(path)) {
            files.append(path);
        }
    }
    return files;
}

QUrl fileUrl(const QString& path) {
    // Every byte except '/' is percent-encoded, the form localPathOf decodes, which keeps the
    // round trip byte for byte.
    return QUrl::fromEncoded("file://" + platform::fileNameBytes(path).toPercentEncoding("/"));
}

QStringList folderFileNames(const QString& folder, const QStringList& patterns) {
    QStringList names;
    try {
        // sortedFileNames reports an unreadable or missing folder by throwing Failure.
        names = sortedFileNames(folder);
    } catch (const Failure&) {
        return {}; // the folder has gone, or may not be read: an empty list
    }
    if (patterns.isEmpty()) {
        return names;
    }
    // Patterns match without regard to case, as the file lists always have: "BELL.WAV" is a sound.
    QList<QRegularExpression> wanted;
    for (const QString& pattern : patterns) {
        wanted.append(QRegularExpression::fromWildcard(pattern, Qt::CaseInsensitive));
    }
    names.removeIf([&wanted](const QString& name) {
        return std::none_of(wanted.begin(), wanted.end(), [&name](const QRegularExpression& re) {
            // The pattern is tested on the readable form of the stored name, not the raw name
            // itself.
            return re.match(platform::readableFileName(name)).hasMatch();
        });
    });
    return names;
}

QStringList soundFilePatterns() {
    return {QStringLiteral("*.wav"), QStringLiteral("*.mid"), QStringLiteral("*.midi"),
            QStringLiteral("*.ogg"), QStringLiteral("*.mp3"), QStringLiteral("*.flac")};
}

} // namespace vantrel
