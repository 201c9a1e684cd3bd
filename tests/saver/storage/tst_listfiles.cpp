/*
 * Runs the list-file readers and the writer against a fresh temporary folder in each test. The
 * tests cover creating missing files, leaving non-list files alone, splitting lines, keeping raw
 * bytes, following links, surviving a killed rewrite and turning errors into failures. The Reader
 * enum picks one of the three readers through readWith and names its file through fileOf, so a
 * data-driven test can run each case once per reader. init() replaces m_dir before every test
 * function and data row, so no test sees another's files. Some tests fork, send signals or re-run
 * this program as another user, so they depend on POSIX process calls.
 */
#include "HostileFiles.h"
#include "RawNames.h"
#include "SmallDisk.h"
#include "TestSupport.h"
#include "base/Failure.h"
#include "storage/ListFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace vantrel;
using vantrel::test::RecordingMessages;
using vantrel::test::reportOf;

namespace {

// Returns the text "<missing>" when the file cannot be opened, so comparing against an empty
// QByteArray tells a file that exists but is empty apart from one that is not there.
QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Truncate makes a second write to the same path replace the whole contents rather than overlay
// the start. A QVERIFY failure here marks the test failed but only returns from this helper.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The entries are all the save tests look at; the second member is set to -1.
TextList listOf(const QStringList& entries) {
    return TextList{entries, -1};
}

// Chooses which reader readWith calls and which file name fileOf returns.
enum class Reader { PlayList, Sounds, Trivia };

/// Reads with one of the three readers; returns the entries read, and how the file was found
/// in `state` when asked.
QStringList readWith(Reader reader, const QString& folder, ListFileState* state = nullptr) {
    // display is a scratch list that only the play-list reader fills; it is thrown away.
    TextList list;
    TextList display;
    // Starts as Read so that `found` has a value even if no case below runs.
    ListFileState found = ListFileState::Read;
    switch (reader) {
    case Reader::PlayList:
        // Only the play-list reader takes a file name and a display list. Here the name is always
        // kPlayListFile.
        found = ReadPlayList(folder, list, kPlayListFile, display);
        break;
    case Reader::Sounds:
        found = ReadSounds(folder, list);
        break;
    case Reader::Trivia:
        found = ReadTriviaList(folder, list);
        break;
    }
    // state is optional: a null pointer means the caller only wants the entries.
    if (state) {
        *state = found;
    }
    // Only the entries are returned; the list's other member is dropped.
    return list.entries;
}

/// The names in a folder, hidden ones too.
QStringList namesIn(const QString& folder) {
    // Hidden and System are included so that dot-named temporaries left beside a list are counted.
    // NoDotAndDotDot drops "." and "..", so a folder holding nothing lists as empty.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Any Reader other than PlayList or Sounds maps to the trivia file.
QString fileOf(Reader reader) {
    return reader == Reader::PlayList ? kPlayListFile
           : reader == Reader::Sounds ? kSoundsFile
                                      : kTriviaFile;
}

} // namespace

// These declarations let QTest::addColumn and QFETCH carry Reader and ListFileState values in data
// rows, and let QCOMPARE compare states.
Q_DECLARE_METATYPE(Reader)
Q_DECLARE_METATYPE(ListFileState)

class TestListFiles : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Valid only after init() has made m_dir; before that the pointer is null.
    QString folder() const { return m_dir->path(); }
    // Names with slashes, such as "mine/pictures.txt", resolve into subfolders of the temporary
    // folder.
    QString file(const QString& name) const { return m_dir->filePath(name); }

    // Shared row set for the per-reader data functions. It sits outside the slot section, so QTest
    // never runs it as a test.
    void readersData() {
        QTest::addColumn<Reader>("reader");
        QTest::newRow("play list") << Reader::PlayList;
        QTest::newRow("sounds") << Reader::Sounds;
        QTest::newRow("trivia") << Reader::Trivia;
    }

private Q_SLOTS:
    // QTest calls this before each test function and each data row. Assigning the new directory
    // destroys the old QTemporaryDir, which removes its folder.
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void missingFileIsCreatedEmpty_data() { readersData(); }
    // A missing list reads as empty and leaves a zero-byte file behind; if nothing were created,
    // contentsOf would return "<missing>".
    void missingFileIsCreatedEmpty() {
        QFETCH(Reader, reader);
        QVERIFY(readWith(reader, folder()).isEmpty());
        QCOMPARE(contentsOf(file(fileOf(reader))), QByteArray());
    }

    void existingFileIsNeverOverwritten_data() { readersData(); }
    // Reading must return both lines and leave the file byte for byte as written.
    void existingFileIsNeverOverwritten() {
        QFETCH(Reader, reader);
        writeFile(file(fileOf(reader)), "one\r\ntwo\r\n");
        QCOMPARE(readWith(reader, folder()), (QStringList{"one", "two"}));
        QCOMPARE(contentsOf(file(fileOf(reader))), QByteArray("one\r\ntwo\r\n"));
    }

    // Nothing that is no list file is waited on or taken whole: it reads as an empty list,
    // without a report, and stays as it was (no first run may write over it either).
    void whatIsNoListFileIsLeftAlone_data() {
        // Gives one row per hostile kind for each of the three readers.
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<QString>("kind");
        for (const QString& kind : test::hostileKinds()) {
            QTest::addRow("play list, %s", qPrintable(kind)) << Reader::PlayList << kind;
            QTest::addRow("sounds, %s", qPrintable(kind)) << Reader::Sounds << kind;
            QTest::addRow("trivia, %s", qPrintable(kind)) << Reader::Trivia << kind;
        }
    }
    void whatIsNoListFileIsLeftAlone() {
        QFETCH(Reader, reader);
        QFETCH(QString, kind);
        const QString path = file(fileOf(reader));
        // The snapshot is taken after the hostile thing is made, so the final comparison checks
        // only what the read itself did.
        QVERIFY(test::makeHostile(kind, path));
        const QString before = test::fileSnapshot(path);
        // Collects every message shown while it exists; an empty `shown` means the reader raised
        // no report.
        RecordingMessages messages;
        // Preset to Read so that LeftAlone can only come from the reader.
        ListFileState state = ListFileState::Read;
        QCOMPARE(readWith(reader, folder(), &state), QStringList());
        QCOMPARE(state, ListFileState::LeftAlone);
        QVERIFY(messages.shown.isEmpty());
        QCOMPARE(test::fileSnapshot(path), before);
    }

    // A list as large as its kind may be is still read; one byte more and it is left alone.
    void aListIsReadUpToItsKindsSize() {
        // Builds a file of exactly the kind's limit: one line of most-2 'q's ending in CR LF.
        // Appending one "q" makes it most+1 bytes. That file is refused, and its size shows it was
        // not truncated.
        const qint64 most = mostListFileBytes(kTriviaFile);
        QByteArray bytes(most, 'q');
        bytes[most - 2] = '\r';
        bytes[most - 1] = '\n';
        writeFile(file(kTriviaFile), bytes);
        // Preset to LeftAlone so that the Read checked below must come from the reader.
        ListFileState state = ListFileState::LeftAlone;
        QCOMPARE(readWith(Reader::Trivia, folder(), &state).size(), 1);
        QCOMPARE(state, ListFileState::Read);
        writeFile(file(kTriviaFile), bytes + "q");
        QCOMPARE(readWith(Reader::Trivia, folder(), &state).size(), 0);
        QCOMPARE(state, ListFileState::LeftAlone);
        QCOMPARE(QFileInfo(file(kTriviaFile)).size(), most + 1);
        // Checks the play list's limit is at least 100 bytes for each of a million paths.
        QVERIFY(mostListFileBytes(kPlayListFile) >= 1'000'000 * 100); // a million paths
    }

    // A byte order mark from another system's editor is no part of the first entry.
    void aByteOrderMarkIsNoPartOfTheFirstEntry_data() { readersData(); }
    // Only the mark at the very start of the file is dropped. The same three bytes inside the
    // second entry are kept and come back as the character U+FEFF.
    void aByteOrderMarkIsNoPartOfTheFirstEntry() {
        QFETCH(Reader, reader);
        writeFile(file(fileOf(reader)), "\xEF\xBB\xBF/a.jpg\r\n/b \xEF\xBB\xBF.jpg\r\n");
        QCOMPARE(readWith(reader, folder()),
                 (QStringList{"/a.jpg", QStringLiteral("/b \uFEFF.jpg")}));
    }

    // The user's own list kept elsewhere and linked into the data folder: read through the
    // link, rewritten where it leads, and the link stays; one that leads nowhere yet is made
    // there.
    void aLinkedListIsReadAndRewrittenWhereItLeads() {
        // "mine" stands for a folder of the user's own. The first link's target is relative,
        // "mine/pictures.txt", and resolves against the folder holding the link.
        QVERIFY(QDir(folder()).mkdir(QStringLiteral("mine")));
        const QString own = file(QStringLiteral("mine/pictures.txt"));
        writeFile(own, "/a.jpg\r\n");
        QVERIFY(QFile::link(QStringLiteral("mine/pictures.txt"), file(kPlayListFile)));
        QCOMPARE(readWith(Reader::PlayList, folder()), QStringList{"/a.jpg"});
        // After saving through the link, the link still points at the same file and that file
        // holds the new list. Neither folder has a temporary left over.
        SavePlayList(folder(), listOf({"/b.jpg"}), kPlayListFile);
        QCOMPARE(QFileInfo(file(kPlayListFile)).symLinkTarget(), own);
        QCOMPARE(contentsOf(own), QByteArray("/b.jpg\r\n"));
        QCOMPARE(namesIn(folder()), (QStringList{"mine", kPlayListFile}));
        QCOMPARE(namesIn(file(QStringLiteral("mine"))), QStringList{"pictures.txt"});

        // This link's target is absolute and does not exist yet. Reading reports Created, keeps
        // the link, and makes the empty file at its target.
        QVERIFY(QFile::link(file(QStringLiteral("mine/sounds.txt")), file(kSoundsFile)));
        ListFileState state = ListFileState::Read;
        QCOMPARE(readWith(Reader::Sounds, folder(), &state), QStringList());
        QCOMPARE(state, ListFileState::Created);
        QVERIFY(QFileInfo(file(kSoundsFile)).isSymLink());
        QCOMPARE(contentsOf(file(QStringLiteral("mine/sounds.txt"))), QByteArray());
    }

    // A list with a second name (a hard link) is written over in place: both names keep it.
    void aHardLinkedListStaysLinked() {
        // ::link gives the list a second name for the same file. Both saves must show through
        // `other`, and the link count must stay 2, so the list is never replaced by a new file
        // under its old name.
        writeFile(file(kPlayListFile), "/a.jpg\r\n");
        const QString other = file(QStringLiteral("other.txt"));
        QVERIFY(::link(QFile::encodeName(file(kPlayListFile)).constData(),
                       QFile::encodeName(other).constData()) == 0);
        SavePlayList(folder(), listOf({"/b.jpg", "/c.jpg"}), kPlayListFile);
        QCOMPARE(contentsOf(other), QByteArray("/b.jpg\r\n/c.jpg\r\n"));
        SavePlayList(folder(), listOf({"/d.jpg"}), kPlayListFile);
        QCOMPARE(contentsOf(other), QByteArray("/d.jpg\r\n"));
        struct stat facts {};
        QCOMPARE(::stat(QFile::encodeName(other).constData(), &facts), 0);
        QCOMPARE(facts.st_nlink, nlink_t(2));
        QCOMPARE(namesIn(folder()), (QStringList{"other.txt", kPlayListFile}));
    }

    // A data folder whose list path just fits the system's limit: the rewrite still works.
    void aListNearTheLongestPathIsRewritten() {
        // 4093 bytes and the closing NUL: two short of PATH_MAX, no part longer than NAME_MAX.
        const qsizetype listPath = 4093;
        // The 1 is the slash between folder and file name. For example, a 12-character list name
        // gives a folder path of 4080 characters.
        const qsizetype folderSize = listPath - 1 - kPlayListFile.size();
        QString data = folder();
        // Adds 200-character parts while more than 255 characters are still needed, so no single
        // part goes over 255.
        while (folderSize - data.size() > 255) {
            data += u'/' + QString(200, u'd');
        }
        // The final part fills what is left, minus its slash. If 300 were needed, the loop adds
        // "/" plus 200 characters, leaving 99; this line then adds "/" plus 98 'e's.
        data += u'/' + QString(folderSize - data.size() - 1, u'e');
        QVERIFY(QDir().mkpath(data));
        // All characters are ASCII, so this count is also the path's length in bytes.
        QCOMPARE(data.size() + 1 + kPlayListFile.size(), listPath);
        SavePlayList(data, listOf({"/a.jpg"}), kPlayListFile);
        QCOMPARE(readWith(Reader::PlayList, data), QStringList{"/a.jpg"});
        QCOMPARE(namesIn(data), QStringList{kPlayListFile});
    }

    // Killed in the middle of rewriting a long list, by any of the signals that ask a program
    // to end: the old list or the new one is there, whole, and nothing beside it.
    void aRewriteEndedBySignalLeavesOneWholeList_data() {
        // One row for each signal whose default action ends the process.
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void aRewriteEndedBySignalLeavesOneWholeList() {
        QFETCH(int, signal);
        // 200000 entries per list make each rewrite long, so the signal lands inside a rewrite.
        const TextList lists[2] = {listOf(QStringList(200000, QStringLiteral("/old/a.jpg"))),
                                   listOf(QStringList(200000, QStringLiteral("/new/bb.jpg")))};
        SavePlayList(folder(), lists[0], kPlayListFile);
        // whole[0] is what the saver wrote for the old list. whole[1] is the expected bytes of the
        // new list, built by hand as CR LF lines.
        const QByteArray whole[2] = {contentsOf(file(kPlayListFile)),
                                     QByteArray("/new/bb.jpg\r\n").repeated(200000)};
        // Three runs, each ending the child at a different moment of its rewrites.
        for (int run = 0; run < 3; ++run) {
            int started[2];
            // The pipe lets the parent wait until the child is about to start saving before it
            // sends the signal.
            QCOMPARE(::pipe(started), 0);
            const pid_t child = ::fork();
            QVERIFY(child >= 0);
            if (child == 0) {
                // As in the program, the signal's own action ends the process, not the test
                // framework's handler (which would stop to print a stack trace).
                std::signal(signal, SIG_DFL);
                // The child saves lists[1], then lists[0], and so on, alternating until the signal
                // ends it; it never returns into the test framework.
                for (int i = 1;; ++i) {
                    // The byte is sent once, before the first save, so the signal can land during
                    // the first rewrite or any later one.
                    if (i == 1) {
                        [[maybe_unused]] const ssize_t told = ::write(started[1], "x", 1);
                    }
                    SavePlayList(folder(), lists[i % 2], kPlayListFile);
                }
            }
            ::close(started[1]);
            // The read blocks until the child has written its byte.
            char x = 0;
            QCOMPARE(::read(started[0], &x, 1), ssize_t(1));
            ::close(started[0]);
            ::kill(child, signal);
            int status = 0;
            // Reaps the child, then checks that it ended by the signal that was sent and not by an
            // exit.
            QCOMPARE(::waitpid(child, &status, 0), child);
            QVERIFY(WIFSIGNALED(status));
            QCOMPARE(WTERMSIG(status), signal);
            // Nothing may sit beside the list: a leftover temporary would show up here as a second
            // name.
            QCOMPARE(namesIn(folder()), QStringList{kPlayListFile});
            const QByteArray left = contentsOf(file(kPlayListFile));
            QVERIFY(left == whole[0] || left == whole[1]);
        }
    }

    // What a rewrite killed outright (SIGKILL, a power cut) left is gone at the next start,
    // also where a list's link leads; what a running process is writing stays.
    void theNextStartRemovesWhatKilledRewritesLeft() {
        // The child exits at once and is reaped, giving a process id that names no running process
        // of this test.
        const pid_t gone = ::fork();
        if (gone == 0) {
            ::_exit(0);
        }
        QCOMPARE(::waitpid(gone, nullptr, 0), gone);
        QVERIFY(QDir(folder()).mkdir(QStringLiteral("mine")));
        QVERIFY(QFile::link(file(QStringLiteral("mine/list.txt")), file(kPlayListFile)));
        // Temporary names carry a process id. `dead` belongs to the reaped child; `alive` is this
        // process, which is still running.
        const QString dead = QString::number(gone);
        const QString alive = QString::number(::getpid());
        // One leftover sits in the data folder under the hidden name, one uses the play list's own
        // name with a number, and one sits in the folder the list's link leads to.
        const QStringList leftovers{
            QStringLiteral(".vantrel-new.") + dead + QStringLiteral(".0"),
            QStringLiteral("playlist.txt.new") + dead + QStringLiteral(".3"),
            QStringLiteral("mine/.vantrel-new.") + dead + QStringLiteral(".1")};
        // The first name carries the running process's id. The second does not follow the leftover
        // patterns above.
        const QStringList kept{QStringLiteral(".vantrel-new.") + alive + QStringLiteral(".0"),
                               QStringLiteral("notes.new") + dead + QStringLiteral(".x")};
        for (const QString& name : leftovers + kept) {
            writeFile(file(name), "part of a list");
        }
        // Only the data folder is passed, so removing the file under "mine" shows that the cleanup
        // follows the list's link.
        removeStaleListTemporaries(folder());
        for (const QString& name : leftovers) {
            QVERIFY2(!QFileInfo::exists(file(name)), qPrintable(name));
        }
        for (const QString& name : kept) {
            QVERIFY2(QFileInfo::exists(file(name)), qPrintable(name));
        }
    }

    void blankLines_data() {
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<QStringList>("expected");
        // The play list drops blank lines; sounds and trivia keep them in their places.
        QTest::newRow("play list skips") << Reader::PlayList << QStringList{"a", "b"};
        QTest::newRow("sounds keep") << Reader::Sounds << QStringList{"", "a", "", "b"};
        QTest::newRow("trivia keeps") << Reader::Trivia << QStringList{"", "a", "", "b"};
    }
    void blankLines() {
        QFETCH(Reader, reader);
        QFETCH(QStringList, expected);
        // The contents are a blank line, "a", a blank line and "b", each ending in CR LF.
        writeFile(file(fileOf(reader)), "\r\na\r\n\r\nb\r\n");
        QCOMPARE(readWith(reader, folder()), expected);
    }

    void lineEnds_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected");
        const QStringList ab{"a", "b"};
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << ab;
        QTest::newRow("LF") << QByteArray("a\nb\n") << ab;
        QTest::newRow("CR") << QByteArray("a\rb\r") << ab;
        // A last line with no line end still counts as an entry.
        QTest::newRow("no final end") << QByteArray("a\r\nb") << ab;
        // The CR ends "a", the LF ends "b", and the CR LF ends an empty third line.
        QTest::newRow("mixed") << QByteArray("a\rb\n\r\n") << QStringList{"a", "b", ""};
        // An LF followed by a CR is two line ends, which puts an empty entry between "a" and "b".
        QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
        QTest::newRow("only blank lines") << QByteArray("\r\n\n\r") << QStringList{"", "", ""};
        // An empty file gives no entries at all, not one blank entry.
        QTest::newRow("empty") << QByteArray() << QStringList{};
    }
    void lineEnds() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        // The splitter is checked on its own and through the trivia reader, so the reader must
        // split lines the same way.
        QCOMPARE(splitListLines(bytes, false), expected);
        writeFile(file(kTriviaFile), bytes);
        QCOMPARE(readWith(Reader::Trivia, folder()), expected);
    }

    void oddContentIsReadWithoutHarm() {
        // A single line of one mebibyte.
        const QByteArray longLine(1024 * 1024, 'x');
        QByteArray bytes = longLine + "\r\n";
        // The explicit length 12 keeps the NUL byte, and fromUtf8 with length 10 keeps it in the
        // expected entry.
        bytes += QByteArray("nul\0inside\r\n", 12);
        // Only the prefix of the third entry is compared. "last" has no line end and must still be
        // read.
        bytes += "bad \xff\xfe utf-8\r\nlast";
        writeFile(file(kPlayListFile), bytes);
        TextList paths;
        TextList display;
        ReadPlayList(folder(), paths, kPlayListFile, display);
        QCOMPARE(paths.count(), 4);
        QCOMPARE(paths.entries[0].size(), longLine.size());
        QCOMPARE(paths.entries[1], QString::fromUtf8("nul\0inside", 10));
        QVERIFY(paths.entries[2].startsWith(QStringLiteral("bad ")));
        QCOMPARE(paths.entries[3], QStringLiteral("last"));
        // The display list gets one name for each path, even for odd ones.
        QCOMPARE(display.count(), 4);
    }

    void saveWritesCrLfLinesAndReadsBackTheSame() {
        // The paths include spaces, non-ASCII letters, a leading dash, a backslash and a
        // duplicate. Duplicates must both be kept.
        const QStringList paths{QStringLiteral("/home/ann/My Pictures/Summer 2004/pic 0001.jpg"),
                                QStringLiteral("/home/ann/Bilder/Grüße/Ärger.png"),
                                QStringLiteral("/tmp/-leading-dash.jpg"),
                                QStringLiteral("/tmp/back\\slash.jpg"),
                                QStringLiteral("/tmp/same.jpg"),
                                QStringLiteral("/tmp/same.jpg")};
        // Each entry is expected as its UTF-8 bytes followed by CR LF, in the same order.
        SavePlayList(folder(), listOf(paths), kPlayListFile);
        QByteArray expected;
        for (const QString& p : paths) {
            expected += p.toUtf8() + "\r\n";
        }
        QCOMPARE(contentsOf(file(kPlayListFile)), expected);
        TextList read;
        TextList display;
        ReadPlayList(folder(), read, kPlayListFile, display);
        QCOMPARE(read.entries, paths);
        // A display name is the part after the last slash; a backslash stays in the name.
        QCOMPARE(display.entries[0], QStringLiteral("pic 0001.jpg"));
        QCOMPARE(display.entries[3], QStringLiteral("back\\slash.jpg"));
        // The save leaves no temporary beside the list.
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList{kPlayListFile});
    }

    void saveKeepsEmptyEntriesAndAnEmptyListLeavesAnEmptyFile() {
        // An empty entry is written as a bare CR LF. An empty list leaves a zero-byte file rather
        // than deleting it, since contentsOf would otherwise return "<missing>".
        SavePlayList(folder(), listOf({"a", "", "b"}), kSoundsFile);
        QCOMPARE(contentsOf(file(kSoundsFile)), QByteArray("a\r\n\r\nb\r\n"));
        SavePlayList(folder(), listOf({}), kSoundsFile);
        QCOMPARE(contentsOf(file(kSoundsFile)), QByteArray());
    }

    // 40000 is above 32767, the largest signed 16-bit value.
    void listsHoldMoreThan16BitsOfEntries() {
        QStringList many;
        for (int i = 0; i < 40000; ++i) {
            many.append(QStringLiteral("/pics/%1.jpg").arg(i));
        }
        SavePlayList(folder(), listOf(many), kPlayListFile);
        TextList read;
        TextList display;
        ReadPlayList(folder(), read, kPlayListFile, display);
        QCOMPARE(read.count(), 40000);
        QCOMPARE(read.entries.last(), QStringLiteral("/pics/39999.jpg"));
        // Setting position by hand and reading current() checks that indexes past 16 bits work.
        read.position = 39999;
        QCOMPARE(read.current(), QStringLiteral("/pics/39999.jpg"));
    }

    void longListsAndNamesLongerThanAPieceAreWrittenWhole() {
        // The writer works a few hundred kilobytes at a time: lines must cross its pieces
        // whole, however long a name is, wherever it falls.
        QStringList entries;
        // Each name contains é, so its UTF-8 length differs from its character count.
        for (int i = 0; i < 30000; ++i) {
            entries.append(QStringLiteral("/pics/Album \u00e9t\u00e9 %1.jpg").arg(i));
        }
        // The long entries are 100000 'a's at the start, 90000 é's (180000 UTF-8 bytes) at index
        // 15000, and 120000 'z's at the end. They are longer than one piece of the writer and fall
        // at different places in the output.
        entries.insert(0, QString(100000, u'a'));
        entries.insert(15000, QString(90000, QChar(0x00e9)));
        entries.append(QString(120000, u'z'));
        SavePlayList(folder(), listOf(entries), kPlayListFile);
        QByteArray expected;
        for (const QString& entry : entries) {
            expected += entry.toUtf8() + "\r\n";
        }
        QCOMPARE(contentsOf(file(kPlayListFile)), expected);
    }

    void fileNamesIgnoreCase() {
        // Only the dialog's name is on disk. Reading under kPlayListFile still finds it and
        // creates no second file.
        writeFile(file(kDialogPlayListFile), "/a.jpg\r\n");
        TextList read;
        TextList display;
        ReadPlayList(folder(), read, kPlayListFile, display);
        QCOMPARE(read.entries, QStringList{"/a.jpg"});
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList{kDialogPlayListFile});

        // The rewrite recreates the file under the name asked for, and only one file remains.
        SavePlayList(folder(), listOf({"/b.jpg"}), kPlayListFile);
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList{kPlayListFile});
        QCOMPARE(contentsOf(file(kPlayListFile)), QByteArray("/b.jpg\r\n"));
    }

    void dialogCreatesTheMissingFileUnderItsOwnName() {
        TextList read;
        TextList display;
        // With no list on disk, the dialog's read creates the file under kDialogPlayListFile
        // exactly.
        ReadPlayList(folder(), read, kDialogPlayListFile, display);
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList{kDialogPlayListFile});
    }

    void getFileName_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("full path") << "/home/ann/Vantrel/albums/Summer/pic0001.jpg"
                                   << "pic0001.jpg";
        QTest::newRow("bare name") << "photo.jpg"
                                   << "photo.jpg";
        // A path ending in a slash gives an empty name.
        QTest::newRow("ends with separator") << "/home/ann/"
                                             << "";
        // Only '/' separates parts, so the whole string is the name.
        QTest::newRow("backslash is a letter here") << "C:\\a\\b.jpg"
                                                    << "C:\\a\\b.jpg";
        QTest::newRow("empty") << ""
                               << "";
    }
    void getFileName() {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(GetFileName(path), name);
    }

    // A data folder that is missing or is a file: the failure goes to the caller, whose own
    // report names it; nothing is made.
    void unusableDataFolderFailsToTheCaller_data() {
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<bool>("folderIsFile");
        QTest::newRow("play list, missing") << Reader::PlayList << false;
        QTest::newRow("sounds, missing") << Reader::Sounds << false;
        QTest::newRow("trivia, a file") << Reader::Trivia << true;
    }
    void unusableDataFolderFailsToTheCaller() {
        QFETCH(Reader, reader);
        QFETCH(bool, folderIsFile);
        // The path is under the temporary folder and either does not exist or is made a plain file
        // below.
        const QString data = file(QStringLiteral("data"));
        if (folderIsFile) {
            writeFile(data, "not a folder");
        }
        try {
            readWith(reader, data);
            QFAIL("no failure");
        } catch (const Failure& f) {
            // Both kinds of unusable folder read as PathNotFound.
            QCOMPARE(f.number(), failure::PathNotFound);
        }
        try {
            SavePlayList(data, listOf({"x"}), kPlayListFile);
            QFAIL("no failure");
        } catch (const Failure& f) {
            // Only FileNotFound is ruled out here; the exact failure a save gives is left open.
            QVERIFY(f.number() != failure::FileNotFound);
        }
        // Neither the read nor the save made or removed anything at the data path.
        QCOMPARE(QFileInfo(data).isFile(), folderIsFile);
    }

    void readOnlyDataFolderLosesNothing() {
        // When run as root, the test re-runs itself as another user and takes that run's result.
        if (::geteuid() == 0) {
            // Root writes into read-only folders: the check runs as an unprivileged user.
            const QStringList asNobody{QStringLiteral("--reuid=65534"),
                                       QStringLiteral("--regid=65534"),
                                       QStringLiteral("--clear-groups")};
            // First checks that the other user can execute this test program at all; if not, the
            // test is skipped.
            if (QProcess::execute(QStringLiteral("setpriv"),
                                  asNobody +
                                      QStringList{QStringLiteral("test"), QStringLiteral("-x"),
                                                  QCoreApplication::applicationFilePath()}) != 0) {
                QSKIP("no unprivileged user can reach this test program");
            }
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // Points the child's temporary folders at /tmp, whatever TMPDIR was set for root.
            env.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::MergedChannels);
            // Naming the test function on the command line makes the child run only this test.
            child.start(QStringLiteral("setpriv"),
                        asNobody + QStringList{QCoreApplication::applicationFilePath(),
                                               QStringLiteral("readOnlyDataFolderLosesNothing")});
            // The child's output is merged into one channel and shown if it fails.
            QVERIFY(child.waitForFinished(60000));
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                     child.readAll().constData());
            return;
        }
        writeFile(file(kPlayListFile), "/keep.jpg\r\n");
        // The folder becomes read and execute only. The existing play list still reads, ReadSounds
        // must create a missing file so it fails, and the save fails. Write permission is restored
        // before checking the file, so the folder can also be removed afterwards.
        QFile::setPermissions(folder(), QFile::ReadOwner | QFile::ExeOwner);
        TextList read;
        TextList display;
        ReadPlayList(folder(), read, kPlayListFile, display);
        QCOMPARE(read.entries, QStringList{"/keep.jpg"});
        QVERIFY_THROWS_EXCEPTION(Failure, ReadSounds(folder(), read));
        QVERIFY_THROWS_EXCEPTION(Failure, SavePlayList(folder(), listOf({}), kPlayListFile));
        QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(contentsOf(file(kPlayListFile)), QByteArray("/keep.jpg\r\n"));
    }

    // An entry is a file's exact name: bytes that are not UTF-8 come back from every rewrite of
    // either list as they were, and the entry's display name still shows.
    void entriesKeepTheirBytesThroughEveryRewrite_data() {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("play list") << kPlayListFile;
        QTest::newRow("sounds") << kSoundsFile;
    }
    void entriesKeepTheirBytesThroughEveryRewrite() {
        QFETCH(QString, fileName);
        // The four entries are the raw name, a plain UTF-8 name, and two more byte sequences. Only
        // the second entry's display name is checked.
        const QByteArray bytes = "/p/" + test::kRawName + "\r\n/p/caf\xC3\xA9.jpg\r\n" +
                                 "/p/\xFF\xFE\xC3.wav\r\n/p/\xED\xA0\x80 \xC0\xAF.mid\r\n";
        writeFile(file(fileName), bytes);
        // Each round reads and then saves, and compares the bytes after every save, so a change in
        // any round shows.
        for (int rewrite = 0; rewrite < 3; ++rewrite) {
            TextList list;
            TextList display;
            ReadPlayList(folder(), list, fileName, display);
            QCOMPARE(list.count(), 4);
            QCOMPARE(display.entries[1], QStringLiteral("café.jpg"));
            SavePlayList(folder(), list, fileName);
            QCOMPARE(contentsOf(file(fileName)), bytes);
        }
        // The sounds reader must turn the raw name into the same string that
        // platform::fileNameFromBytes gives.
        if (fileName == kSoundsFile) {
            TextList sounds;
            ReadSounds(folder(), sounds);
            QCOMPARE(sounds.entries[0],
                     QStringLiteral("/p/") + platform::fileNameFromBytes(test::kRawName));
        }
    }

    // A real file system with no room left (a tmpfs of a few pages): the rewrite ends in its
    // own report, the list keeps what it held, and no half-written file is left beside it.
    void fullDiskReportsItselfAndKeepsTheOldList() {
        QTemporaryDir disk;
        // The lambda runs on a 64k file system mounted at the folder. An empty outcome means no
        // such file system could be made. The lambda joins the report, the list's contents and the
        // plain-file count with '|' into one string.
        const auto outcome = test::onSmallDisk(disk.path(), "64k", [&]() -> QByteArray {
            const QString data = disk.path();
            writeFile(data + QStringLiteral("/playlist.txt"), "/keep.jpg\r\n");
            // Uses up the room left, so the save below cannot fit.
            test::fillDisk(data);
            RecordingMessages messages;
            // 4000 long paths make the new list far larger than a 64k disk.
            const QStringList many(4000, QStringLiteral("/a/long/path/to/a/picture.jpg"));
            const QString report =
                reportOf(messages, [&] { SavePlayList(data, listOf(many), kPlayListFile); });
            return report.toUtf8() + '|' + contentsOf(data + QStringLiteral("/playlist.txt")) +
                   '|' + QByteArray::number(QDir(data).entryList(QDir::Files).size());
        });
        if (!outcome) {
            QSKIP("this machine lets no process mount a small file system");
        }
        // The whole report must match, the old single line must be intact, and the folder must
        // hold two plain files.
        QCOMPARE(*outcome, QByteArray("Error occured in module: Save Play List\r\n"
                                      "Error Description: Disk full\r\n"
                                      "Error Number: 61|/keep.jpg\r\n|2"));
    }

    void systemErrorsBecomeTheirFailures_data() {
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("number");
        // ENOSPC and EDQUOT both map to DiskFull, EACCES and EROFS both map to PermissionDenied,
        // and the EBUSY row stands for any error not listed, which maps to PathFileAccessError.
        QTest::newRow("no space") << ENOSPC << failure::DiskFull;
        QTest::newRow("quota used up") << EDQUOT << failure::DiskFull;
        QTest::newRow("no folder") << ENOENT << failure::PathNotFound;
        QTest::newRow("not allowed") << EACCES << failure::PermissionDenied;
        QTest::newRow("read-only file system") << EROFS << failure::PermissionDenied;
        QTest::newRow("broken medium") << EIO << failure::DeviceIoError;
        QTest::newRow("anything else") << EBUSY << failure::PathFileAccessError;
    }
    void systemErrorsBecomeTheirFailures() {
        QFETCH(int, error);
        QFETCH(int, number);
        QCOMPARE(systemFailure(error).number(), number);
    }

    void failureAfterOpeningEndsInTheReadersReport_data() {
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<QString>("operation");
        QTest::newRow("play list") << Reader::PlayList << "Read Play List";
        QTest::newRow("sounds") << Reader::Sounds << "Read Sounds";
        QTest::newRow("trivia") << Reader::Trivia << "Read Trivia List";
    }
    void failureAfterOpeningEndsInTheReadersReport() {
        QFETCH(Reader, reader);
        QFETCH(QString, operation);
        // This process's own memory file opens fine and fails at the first read.
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), file(fileOf(reader))));
        RecordingMessages messages;
        const QString report = reportOf(messages, [&] { readWith(reader, folder()); });
        // Only the report's first line is checked: it must name the reader's operation.
        QVERIFY2(report.startsWith(QStringLiteral("Error occured in module: ") + operation +
                                   QStringLiteral("\r\n")),
                 qPrintable(report));
    }
};

// Builds main with a QCoreApplication and no GUI. The moc include provides Q_OBJECT's meta code,
// because the class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestListFiles)
#include "tst_listfiles.moc"
