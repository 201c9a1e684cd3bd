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

/// A file read whole by its exact name, or why it was not. Only a regular file of at most the
/// size given is read; it is opened without waiting, so a pipe that nobody writes to, a device
/// or a link to one holds nobody up, and whatever it is stays as it was.
struct FileRead {
    enum class Outcome {
        Read,    ///< `contents` holds the file
        Missing, ///< nothing there (or a link that leads nowhere)
        Refused, ///< no regular file, or larger than the size given: `refusal` says which
        Failed,  ///< it could not be opened or read: `error` holds the system's error number
    };
    Outcome outcome = Outcome::Missing;
    QByteArray contents;
    int error = 0;
    QString refusal;
    bool opened = false; ///< Failed: the file was open when reading it failed
};
FileRead readRegularFile(const QString& path, qint64 mostBytes);
/// The same checks without reading: `contents` stays empty.
FileRead inspectRegularFile(const QString& path, qint64 mostBytes);

/// Whether anything at all is at `path`: a file of any kind, or a link, even one that leads
/// nowhere.
bool somethingAt(const QString& path);

/// Makes a new file at `path` holding `contents`, never over anything that is there (a link
/// that leads nowhere included); 0 or the system's error number. A file it could not fill is
/// not left behind.
int createNewFile(const QString& path, QByteArrayView contents = {});

/// Appends `bytes` to the regular file at `path`, made when missing, opened without waiting;
/// 0 or the system's error number (EINVAL for anything that is no regular file).
int appendToRegularFile(const QString& path, QByteArrayView bytes);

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
/// complete. A new file takes the old one's permissions. A symbolic link stays a link: the file
/// it leads to is the one replaced. A file with other names (hard links) is written over in
/// place, from the complete temporary, so every name keeps it. SIGTERM, SIGINT and SIGHUP wait
/// until the replacement is over, and a failure leaves no temporary file.
ReplaceResult replaceFile(const QString& path, QByteArrayView contents);

/// replaceFile with the contents handed over a piece at a time: `next` gives each piece in
/// turn, and an empty one after the last. Long contents need not be held whole.
ReplaceResult replaceFileInPieces(const QString& path, const std::function<QByteArrayView()>& next);

/// Removes the temporary files that replacements in `folder` left when their process was killed
/// outright (a power cut, SIGKILL): those of processes that are gone. Returns how many.
int removeStaleTemporaries(const QString& folder);

/// The file a path names once its symbolic links are followed: the path itself when it is no
/// link, the place a link leads to even when nothing is there yet. Nothing when the links go
/// round in a circle or cannot be read.
std::optional<QByteArray> linkTarget(const QByteArray& path);

} // namespace vantrel::platform
