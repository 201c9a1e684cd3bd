#include "storage/ListFiles.h"

#include "base/Failure.h"
#include "base/Messages.h"
#include "platform/FileNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <vector>

namespace vantrel {

namespace {

const QString kReadPlayList = QStringLiteral("Read Play List");
const QString kReadSounds = QStringLiteral("Read Sounds");
const QString kReadTriviaList = QStringLiteral("Read Trivia List");
const QString kSavePlayList = QStringLiteral("Save Play List");

constexpr qint64 kMiB = 1024 * 1024;
/// A million paths of 128 bytes on average.
constexpr qint64 kMostPlayListBytes = 128 * kMiB;
/// Far more quotes and facts than anybody reads: the whole band comes from memory.
constexpr qint64 kMostTriviaBytes = 16 * kMiB;

const QByteArray kByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

/// Makes a missing list file empty, where its link leads when it is a link to nothing.
ListFileState createEmpty(const QString& path) {
    const QByteArray bytes = platform::fileNameBytes(path);
    const QString target = platform::fileNameFromBytes(platform::linkTarget(bytes).value_or(bytes));
    if (const int error = platform::createNewFile(target); error != 0) {
        throw systemFailure(error);
    }
    return ListFileState::Created;
}

/// The lines of a list file; a failure after opening is this reader's own report.
ListFileState readListFile(const QString& dataFolder, const QString& fileName, bool skipBlank,
                           const QString& operation, QStringList& lines) {
    const QString path = listFilePath(dataFolder, fileName);
    platform::FileRead file = readDataFile(path, mostListFileBytes(fileName));
    switch (file.outcome) {
    case platform::FileRead::Outcome::Missing:
        return createEmpty(path);
    case platform::FileRead::Outcome::Refused:
        return ListFileState::LeftAlone;
    case platform::FileRead::Outcome::Failed:
        if (!file.opened) {
            throw systemFailure(file.error);
        }
        underHandler(operation, [&] { throw systemFailure(file.error); });
        return ListFileState::LeftAlone;
    case platform::FileRead::Outcome::Read:
        break;
    }
    // Editors on other systems may begin a UTF-8 file with a byte order mark: no part of a path.
    if (file.contents.startsWith(kByteOrderMark)) {
        file.contents.remove(0, kByteOrderMark.size());
    }
    underHandler(operation, [&] { lines = splitListLines(file.contents, skipBlank); });
    return ListFileState::Read;
}

ListFileState readSingleList(const QString& dataFolder, TextList& list, const QString& fileName,
                             const QString& operation) {
    list.clear();
    return readListFile(dataFolder, fileName, false, operation, list.entries);
}

} // namespace

QString TextList::current() const {
    return position >= 0 && position < entries.size() ? entries[position] : QString();
}

void TextList::clear() {
    entries.clear();
    position = -1;
}

QString listFilePath(const QString& dataFolder, const QString& fileName) {
    const QString asked = dataFolder + u'/' + fileName;
    if (QFileInfo::exists(asked)) {
        return asked;
    }
    const QStringList names = QDir(dataFolder).entryList(QDir::Files | QDir::System | QDir::Hidden);
    for (const QString& name : names) {
        if (name.compare(fileName, Qt::CaseInsensitive) == 0) {
            return dataFolder + u'/' + name;
        }
    }
    return asked;
}

QStringList splitListLines(const QByteArray& contents, bool skipBlank) {
    QStringList lines;
    const char* const data = contents.constData();
    const qsizetype size = contents.size();
    qsizetype start = 0;
    while (start < size) {
        qsizetype end = start;
        char bits = 0;
        while (end < size && data[end] != '\r' && data[end] != '\n') {
            bits |= data[end++];
        }
        // Most paths are plain ASCII, which reads several times faster than the full decoder.
        // The others keep every byte, valid UTF-8 or not: an entry is a file's exact name.
        if (end > start || !skipBlank) {
            const char* line = data + start;
            lines.append(bits & '\x80'
                             ? platform::fileNameFromBytes(QByteArrayView(line, end - start))
                             : QString::fromLatin1(line, end - start));
        }
        const bool crlf = end + 1 < size && data[end] == '\r' && data[end + 1] == '\n';
        start = end + (crlf ? 2 : 1);
    }
    return lines;
}

qint64 mostListFileBytes(const QString& fileName) {
    return fileName.compare(kTriviaFile, Qt::CaseInsensitive) == 0 ? kMostTriviaBytes
                                                                   : kMostPlayListBytes;
}

platform::FileRead readDataFile(const QString& path, qint64 mostBytes) {
    platform::FileRead file = platform::readRegularFile(path, mostBytes);
    if (file.outcome == platform::FileRead::Outcome::Refused) {
        sayFileLeftAlone(path, file.refusal);
    }
    return file;
}

void sayFileLeftAlone(const QString& path, const QString& why) {
    std::fprintf(stderr, "vantrel3: %s %s: not read, and left as it is\n",
                 qPrintable(platform::readableFileName(path)), qPrintable(why));
    std::fflush(stderr);
}

ListFileState ReadPlayList(const QString& dataFolder, TextList& paths, const QString& fileName) {
    paths.clear();
    const ListFileState state =
        readListFile(dataFolder, fileName, true, kReadPlayList, paths.entries);
    showNormalPointer();
    return state;
}

ListFileState ReadPlayList(const QString& dataFolder, TextList& paths, const QString& fileName,
                           TextList& display) {
    const ListFileState state = ReadPlayList(dataFolder, paths, fileName);
    display.entries.reserve(display.entries.size() + paths.entries.size());
    for (const QString& path : std::as_const(paths.entries)) {
        display.entries.append(GetFileName(path));
    }
    return state;
}

ListFileState ReadSounds(const QString& dataFolder, TextList& list) {
    return readSingleList(dataFolder, list, kSoundsFile, kReadSounds);
}

ListFileState ReadTriviaList(const QString& dataFolder, TextList& list) {
    return readSingleList(dataFolder, list, kTriviaFile, kReadTriviaList);
}

void SavePlayList(const QString& dataFolder, const TextList& list, const QString& fileName) {
    const QString previous = listFilePath(dataFolder, fileName);
    // Lines are made into one piece of bytes after another, each written while the cache still
    // holds it; a piece takes as many whole lines as fit.
    constexpr qsizetype kPieceBytes = 256 * 1024;
    std::vector<char> piece(static_cast<std::size_t>(kPieceBytes));
    qsizetype next = 0;
    const auto nextPiece = [&]() -> QByteArrayView {
        qsizetype used = 0;
        for (; next < list.entries.size(); ++next) {
            const QString& entry = list.entries[next];
            const auto most =
                static_cast<std::size_t>(entry.size() * platform::kMostFileNameBytesPerUnit + 2);
            if (static_cast<std::size_t>(used) + most > piece.size()) {
                if (used > 0) {
                    break;
                }
                piece.resize(most); // a name longer than a piece gets a piece of its own
            }
            char* at = platform::writeFileNameBytes(entry, piece.data() + used);
            *at++ = '\r';
            *at++ = '\n';
            used = at - piece.data();
        }
        return QByteArrayView(piece.data(), used);
    };
    const platform::ReplaceResult written =
        platform::replaceFileInPieces(dataFolder + u'/' + fileName, nextPiece);
    if (!written.created) {
        throw systemFailure(written.error);
    }
    underHandler(kSavePlayList, [&] {
        if (written.error != 0) {
            throw systemFailure(written.error);
        }
    });
    // The list now lives under the name asked for; an old spelling of it goes.
    // (Both names must be listed: on a folder that ignores case they are one file.)
    const QString previousName = QFileInfo(previous).fileName();
    if (previousName != fileName) {
        const QStringList names = QDir(dataFolder).entryList(QDir::Files);
        if (names.contains(previousName) && names.contains(fileName)) {
            QFile::remove(previous);
        }
    }
}

void removeStaleListTemporaries(const QString& dataFolder) {
    QStringList folders{dataFolder};
    for (const QString& name : {kPlayListFile, kSoundsFile, kTriviaFile}) {
        const QByteArray path = platform::fileNameBytes(listFilePath(dataFolder, name));
        if (const std::optional<QByteArray> target = platform::linkTarget(path)) {
            const QString folder = QFileInfo(platform::fileNameFromBytes(*target)).path();
            if (!folders.contains(folder)) {
                folders.append(folder);
            }
        }
    }
    for (const QString& folder : std::as_const(folders)) {
        platform::removeStaleTemporaries(folder);
    }
}

QString GetFileName(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace vantrel
