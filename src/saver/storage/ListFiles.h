#pragma once

#include "platform/FileNames.h"

#include <QString>
#include <QStringList>

namespace vantrel {

/// An ordered list of texts with a current position, -1 for none. Entries may repeat or be
/// empty; a list holds any number of them.
struct TextList {
    QStringList entries;
    qsizetype position = -1;

    qsizetype count() const { return entries.size(); }
    /// The text at the current position; empty for none.
    QString current() const;
    void clear();
};

/// The file names of the three lists in the data folder.
inline const QString kPlayListFile = QStringLiteral("playlist.txt");
inline const QString kDialogPlayListFile = QStringLiteral("Playlist.txt");
inline const QString kSoundsFile = QStringLiteral("sounds.txt");
inline const QString kTriviaFile = QStringLiteral("vn.dll");

/// How a reader found its list file.
enum class ListFileState {
    Read,      ///< read as it stands
    Created,   ///< missing, and made empty
    LeftAlone, ///< no list file at all (a pipe, a device, far too large): an empty list, the
               ///< file left as it is
};

/// The most bytes a list file is read with: a play list of a million paths of a common length;
/// for the quotes and facts, hundreds of thousands of lines.
qint64 mostListFileBytes(const QString& fileName);

/// A file of the data folder or of the settings read whole, as platform::readRegularFile reads
/// it; when it is no file of its kind, one line on standard error says why it was left alone.
platform::FileRead readDataFile(const QString& path, qint64 mostBytes);
/// The one line on standard error about a file of the data folder or the settings that was
/// left as it is.
void sayFileLeftAlone(const QString& path, const QString& why);

/// The path of a list file in the data folder: the file there whose name matches `fileName`
/// without regard to case, or `fileName` itself when there is none.
QString listFilePath(const QString& dataFolder, const QString& fileName);

/// Loads a list file into a play list, skipping blank lines; a byte order mark before the first
/// line is no part of it. A missing file is created empty (where a link leads, when it is a
/// link that leads nowhere). What is no list file (not a regular file, or larger than
/// mostListFileBytes) gives an empty list and is left as it is. A folder where the file cannot
/// be opened or created throws Failure to the caller; a failure while reading ends in the "Read
/// Play List" report. Once read, the mouse pointer is the normal arrow again.
ListFileState ReadPlayList(const QString& dataFolder, TextList& paths, const QString& fileName);
/// The same, and the display name of each entry appended to `display`.
ListFileState ReadPlayList(const QString& dataFolder, TextList& paths, const QString& fileName,
                           TextList& display);
/// Loads "sounds.txt" into the saver's sound list; blank lines become empty entries.
ListFileState ReadSounds(const QString& dataFolder, TextList& list);
/// Loads "vn.dll", the quotes and facts, into the saver's trivia list; blank lines kept.
ListFileState ReadTriviaList(const QString& dataFolder, TextList& list);

/// Rewrites a list file from `list`, every entry a line ended by CR LF. The new file is written
/// beside the old one and takes its place only once complete, so a failure never loses the list;
/// a list that is a link stays one (platform::replaceFile).
/// A file that cannot be created throws Failure to the caller; a failure while writing ends in
/// the "Save Play List" report.
void SavePlayList(const QString& dataFolder, const TextList& list, const QString& fileName);

/// Removes what rewrites of the list files left behind when their process was killed outright:
/// in the data folder and wherever a list file's link leads.
void removeStaleListTemporaries(const QString& dataFolder);

/// The display name of a path: the text after its last folder separator.
QString GetFileName(const QString& path);

/// The lines of list file contents: CR LF, LF and CR all end a line; a last line without its
/// end counts. With `skipBlank`, empty lines are left out.
QStringList splitListLines(const QByteArray& contents, bool skipBlank);

} // namespace vantrel
