#include "storage/ListFiles.h"

#include "platform/FileNames.h"
#include "storage/Failure.h"
#include "storage/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <vector>

namespace vantrel {

namespace {

const QString kReadPlayList = QStringLiteral("Read Play List");
const QString kReadSounds = QStringLiteral("Read Sounds");
const QString kReadTriviaList = QStringLiteral("Read Trivia List");
const QString kSavePlayList = QStringLiteral("Save Play List");

/// Opens a list file for reading, creating it empty first when it is missing.
void openOrCreate(QFile& file) {
    if (!QFileInfo::exists(file.fileName())) {
        QFile created(file.fileName());
        if (!created.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            throw fileFailure(created, created.fileName());
        }
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw fileFailure(file, file.fileName());
    }
}

/// The lines of a list file; a failure after opening is this reader's own report.
QStringList readListFile(const QString& dataFolder, const QString& fileName, bool skipBlank,
                         const QString& operation) {
    QFile file(listFilePath(dataFolder, fileName));
    openOrCreate(file);
    return underHandler(operation, [&] {
        const QByteArray contents = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            throw fileFailure(file, file.fileName());
        }
        return splitListLines(contents, skipBlank);
    });
}

void readSingleList(const QString& dataFolder, TextList& list, const QString& fileName,
                    const QString& operation) {
    list.clear();
    list.entries = readListFile(dataFolder, fileName, false, operation);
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

void ReadPlayList(const QString& dataFolder, TextList& paths, const QString& fileName) {
    paths.clear();
    paths.entries = readListFile(dataFolder, fileName, true, kReadPlayList);
    showNormalPointer();
}

void ReadPlayList(const QString& dataFolder, TextList& paths, const QString& fileName,
                  TextList& display) {
    ReadPlayList(dataFolder, paths, fileName);
    display.entries.reserve(display.entries.size() + paths.entries.size());
    for (const QString& path : std::as_const(paths.entries)) {
        display.entries.append(GetFileName(path));
    }
}

void ReadSounds(const QString& dataFolder, TextList& list) {
    readSingleList(dataFolder, list, kSoundsFile, kReadSounds);
}

void ReadTriviaList(const QString& dataFolder, TextList& list) {
    readSingleList(dataFolder, list, kTriviaFile, kReadTriviaList);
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

QString GetFileName(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

} // namespace vantrel
