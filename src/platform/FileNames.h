#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QFile;

namespace vantrel::platform {

/// A file name as the program holds it: the name's bytes read as UTF-8, where every byte that
/// is not part of a valid UTF-8 sequence stands as the lone low surrogate U+DC80 + byte. Names
/// from old cameras and other systems thus survive the way through texts and list files byte for
/// byte, which Qt's own lossy decoding of file names does not allow.
QString fileNameFromBytes(QByteArrayView bytes);

/// The bytes of a name made by fileNameFromBytes, exactly as they were. Any other lone
/// surrogate (which no file name can give) becomes U+FFFD.
QByteArray fileNameBytes(const QString& name);

/// The most bytes one UTF-16 unit of a name takes in fileNameBytes.
inline constexpr qsizetype kMostFileNameBytesPerUnit = 3;

/// Writes the bytes fileNameBytes gives for `name` at `out`, which has room for
/// kMostFileNameBytesPerUnit × name.size() bytes, and returns the end of what it wrote: for
/// writers that put many names into one buffer.
char* writeFileNameBytes(QStringView name, char* out);

/// The name with every character that stands for a byte outside UTF-8 (and any other lone
/// surrogate) shown as U+FFFD: for matching and showing, never for opening.
QString readableFileName(const QString& name);

/// Whether `name` holds characters that stand for bytes outside UTF-8.
bool holdsRawBytes(const QString& name);

/// What the file at a path is, asked by the path's exact bytes; a link counts as what it leads to.
enum class FileKind { Missing, Regular, Folder, Other, Unreadable };
struct FileFacts {
    FileKind kind = FileKind::Missing;
    qint64 size = 0;
};
FileFacts fileFacts(const QString& path);

/// Opens the plain file at `path`, by its exact bytes, for reading. Nothing when it cannot be
/// opened or is no plain file (a folder gives EISDIR, a pipe or device EINVAL);
/// `error`, when given, then holds the system's error number.
std::unique_ptr<QFile> openForReading(const QString& path, int* error = nullptr);

/// The names of the entries of `folder`, "." and ".." left out, in the order the system lists
/// them, each through fileNameFromBytes. Nothing when the folder cannot be listed, with the
/// system's error number in `error`.
struct FolderEntry {
    QString name;
    FileKind kind = FileKind::Other;
};
std::optional<QList<FolderEntry>> folderEntries(const QString& folder, int* error = nullptr);

/// Whether the file system that holds `folder` has no room left for another byte: what a
/// writer that does not tell the system's error (QSettings, for one) ran into, most likely.
bool noRoomLeft(const QString& folder);

/// How a replacement of a file's contents ended: `error` is 0 or the system's error number, and
/// `created` tells whether the new file could be made at all.
struct ReplaceResult {
    int error = 0;
    bool created = false;
};

/// Puts `contents` in place of the file at `path`: written beside it under a temporary name,
/// synced to disk, then renamed over it, so that the old file stays whole until the new one is
/// complete. A new file takes the old one's permissions. A failure leaves no temporary file.
ReplaceResult replaceFile(const QString& path, QByteArrayView contents);

/// replaceFile with the contents handed over a piece at a time: `next` gives each piece in
/// turn, and an empty one after the last. Long contents need not be held whole.
ReplaceResult replaceFileInPieces(const QString& path, const std::function<QByteArrayView()>& next);

} // namespace vantrel::platform
