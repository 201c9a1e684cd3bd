// The play list logic of both list pages without any window: the list operations, the reader
// of dropped files, the folder listing, and the model over the list file as each page's policy
// sets it up.
#include "RawNames.h"
#include "SoundTestFiles.h"
#include "TestSupport.h"
#include "base/Failure.h"
#include "desktop/Help.h"
#include "dialog/FolderFileModel.h"
#include "dialog/PlayList.h"
#include "dialog/PlayListConfigs.h"
#include "dialog/PlayListModel.h"
#include "storage/Folders.h"

#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

using Runs = QList<std::pair<qsizetype, qsizetype>>;

namespace {

// Four paths in four different folders, each with a different name. The move and removal tests
// index into this fixed order to build the order they expect.
const QStringList kFour{"/a/one.jpg", "/b/two.wav", "/c/three.gif", "/d/four.mid"};

// Builds the list only through appendEntries and passes no limit, so whatever default
// appendEntries has applies here.
PlayList listOf(const QStringList& paths) {
    PlayList list;
    appendEntries(list, paths);
    return list;
}

// Reads the display name of each row, so a test can check that the names stay in step with the
// paths.
QStringList namesIn(const PlayList& list) {
    QStringList names;
    for (qsizetype i = 0; i < list.count(); ++i) {
        names.append(list.name(i));
    }
    return names;
}

// Any kind other than "pictures" maps to the sounds configuration, so the two row labels used in
// these tests select the two pages.
PlayListPanelConfig configOf(const QString& kind) {
    return playListPanelConfig(kind == QLatin1String("pictures") ? PlayListKind::Pictures
                                                                 : PlayListKind::Sounds);
}

PlayListPolicy policyOf(const QString& kind) {
    return configOf(kind).list;
}

QStringList patternsOf(const QString& kind) {
    return configOf(kind).filePatterns;
}

// The shared first column of the data-driven tests; every row puts "pictures" or "sounds" in it.
void addKinds() {
    QTest::addColumn<QString>("kind");
}

} // namespace

// Each private slot is one QtTest test; a slot ending in _data fills the rows that its namesake
// reads with QFETCH, one run per row.
class TestPlayList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // ---- the list operations ----

    void appendKeepsOrderAndRepeatsAndNamesFollowThePaths() {
        // The list starts with one entry, so the appended paths must follow it. A repeated path, a
        // folder and a text file are all kept, and each name is the last segment of its path.
        PlayList list = listOf({"/x/a.jpg"});
        appendEntries(list, {"/y/b c.jpg", "/x/a.jpg", "/z/ü ß.png", "/folder", "/x/readme.txt"});
        QCOMPARE(list.paths.entries, QStringList({"/x/a.jpg", "/y/b c.jpg", "/x/a.jpg",
                                                  "/z/ü ß.png", "/folder", "/x/readme.txt"}));
        QCOMPARE(namesIn(list),
                 QStringList({"a.jpg", "b c.jpg", "a.jpg", "ü ß.png", "folder", "readme.txt"}));
    }

    // A limit of 0 means no limit: every path is kept. With the limit set, the list stops at
    // exactly kMaxPlayListEntries.
    void appendUpToALimit_data() {
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<qsizetype>("kept");
        QTest::newRow("the limit") << kMaxPlayListEntries << kMaxPlayListEntries;
        QTest::newRow("no limit") << qsizetype(0) << kMaxPlayListEntries + 1;
    }
    void appendUpToALimit() {
        QFETCH(qsizetype, limit);
        QFETCH(qsizetype, kept);
        // The list gets kMaxPlayListEntries - 2 paths first, so the three more paths overshoot by
        // one. With the limit, "/last1.jpg" and "/last2.jpg" fit and "/over.jpg" overflows. The
        // last entry is then more[kMax - (kMax - 2) - 1] = more[1]. Without the limit, the index
        // is kMax + 1 - (kMax - 2) - 1 = 2, which is "/over.jpg".
        QStringList many;
        for (qsizetype i = 0; i < kMaxPlayListEntries - 2; ++i) {
            many.append(QStringLiteral("/p/%1.jpg").arg(i));
        }
        PlayList list;
        appendEntries(list, many, limit);
        const QStringList more{"/last1.jpg", "/last2.jpg", "/over.jpg"};
        bool overflow = false;
        try {
            appendEntries(list, more, limit);
        } catch (const Failure& f) {
            QCOMPARE(f.number(), failure::Overflow);
            overflow = true;
        }
        // Only a set limit throws the Overflow failure. The entries that fit before the overflow
        // stay in the list, so an append that fails is not undone as a whole.
        QCOMPARE(overflow, limit > 0);
        QCOMPARE(list.count(), kept);
        QCOMPARE(list.paths.entries.last(), more[kept - many.size() - 1]);
    }

    // "after" lists indices into kFour in their new order. "position" is the expected
    // paths.position, which follows the moved entry to its new row. Rows that move nothing expect
    // the order unchanged and position -1.
    void moves_data() {
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("index");
        QTest::addColumn<QList<int>>("after"); // empty: nothing moved
        QTest::addColumn<int>("position");
        QTest::newRow("up the second") << true << 1 << QList<int>{1, 0, 2, 3} << 0;
        QTest::newRow("up the last") << true << 3 << QList<int>{0, 1, 3, 2} << 2;
        QTest::newRow("up the first") << true << 0 << QList<int>{} << -1;
        QTest::newRow("up none") << true << -1 << QList<int>{} << -1;
        QTest::newRow("down the first") << false << 0 << QList<int>{1, 0, 2, 3} << 1;
        QTest::newRow("down the third") << false << 2 << QList<int>{0, 1, 3, 2} << 3;
        QTest::newRow("down the last") << false << 3 << QList<int>{} << -1;
        QTest::newRow("down none") << false << -1 << QList<int>{} << -1;
        QTest::newRow("past the end") << false << 9 << QList<int>{} << -1;
    }
    void moves() {
        QFETCH(bool, up);
        QFETCH(int, index);
        QFETCH(QList<int>, after);
        QFETCH(int, position);
        PlayList list = listOf(kFour);
        // The move reports true exactly when the order changed. This includes the refusals at
        // either end, at -1 and past the end.
        QCOMPARE(up ? moveEntryUp(list, index) : moveEntryDown(list, index), !after.isEmpty());
        QStringList expected;
        for (const int i : after) {
            expected.append(kFour[i]);
        }
        QCOMPARE(list.paths.entries, after.isEmpty() ? kFour : expected);
        QCOMPARE(list.paths.position, position);
        // On an empty list even index 0 is out of range, so both directions report that nothing
        // moved.
        PlayList empty;
        QVERIFY(!(up ? moveEntryUp(empty, 0) : moveEntryDown(empty, 0)));
    }

    // rowRunsFromLast drops repeats and rows outside [0, count), then groups consecutive rows into
    // (first, count) runs, highest run first. Example: {5,0,2,3,9,1} sorts to 0,1,2,3,5,9, which
    // gives the runs (0,4), (5,1) and (9,1). These are handed out as (9,1), (5,1), (0,4). With a
    // count of 10, the rows -1 and 10 fall away.
    void runsOfRows_data() {
        QTest::addColumn<QList<qsizetype>>("rows");
        QTest::addColumn<Runs>("runs");
        QTest::newRow("none") << QList<qsizetype>{} << Runs{};
        QTest::newRow("one") << QList<qsizetype>{4} << Runs{{4, 1}};
        QTest::newRow("scattered, any order")
            << QList<qsizetype>{5, 0, 2, 3, 9, 1} << Runs{{9, 1}, {5, 1}, {0, 4}};
        QTest::newRow("repeated") << QList<qsizetype>{2, 2, 3} << Runs{{2, 2}};
        QTest::newRow("out of range") << QList<qsizetype>{-1, 10, 3} << Runs{{3, 1}};
    }
    void runsOfRows() {
        QFETCH(QList<qsizetype>, rows);
        QFETCH(Runs, runs);
        QCOMPARE(rowRunsFromLast(rows, 10), runs);
    }

    void removingRowsByRunsOrInOnePassAgree_data() {
        QTest::addColumn<QList<qsizetype>>("rows");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("first two and last") << QList<qsizetype>{3, 0, 1} << QStringList{kFour[2]};
        QTest::newRow("repeated") << QList<qsizetype>{2, 2}
                                  << QStringList{kFour[0], kFour[1], kFour[3]};
        QTest::newRow("out of range")
            << QList<qsizetype>{-1, 4, 1} << QStringList{kFour[0], kFour[2], kFour[3]};
        QTest::newRow("all") << QList<qsizetype>{0, 1, 2, 3} << QStringList{};
        QTest::newRow("none") << QList<qsizetype>{} << kFour;
    }
    void removingRowsByRunsOrInOnePassAgree() {
        QFETCH(QList<qsizetype>, rows);
        QFETCH(QStringList, left);
        PlayList byRuns = listOf(kFour);
        // Removing the highest run first means that each removeEntries call shifts only rows above
        // the runs still waiting, so their first indices stay correct. For example, {3,0,1}
        // becomes (3,1) and then (0,2), which leaves kFour[2].
        for (const auto& [first, count] : rowRunsFromLast(rows, byRuns.count())) {
            removeEntries(byRuns, first, count);
        }
        PlayList onePass = listOf(kFour);
        removeEntryRows(onePass, rows);
        QCOMPARE(byRuns.paths.entries, left);
        QCOMPARE(onePass.paths.entries, left);
        // The one-pass removal must drop names together with paths, so the names still match the
        // paths that are left.
        QCOMPARE(namesIn(onePass), namesOf(left));
    }

    // ---- what a drop carries ----

    void droppedFilesAreTheLocalOnesOnOneLineInOrder() {
        // The expectations show what droppedFiles keeps and drops. Local files are kept in the
        // order given, with repeats. A remote https address is dropped. A folder address loses its
        // trailing slash. A path holding a line feed or carriage return is dropped. Non-ASCII
        // names pass unchanged.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/p/with space.jpg")),
                      QUrl(QStringLiteral("https://example.org/remote.jpg")),
                      QUrl(QStringLiteral("file:///m/Chimes/")),
                      QUrl::fromLocalFile(QStringLiteral("/m/two\nlines.wav")),
                      QUrl::fromLocalFile(QStringLiteral("/m/carriage\rreturn.jpg")),
                      QUrl::fromLocalFile(QStringLiteral("/p/naïve ünïcode ✓.png")),
                      QUrl::fromLocalFile(QStringLiteral("/p/with space.jpg"))});
        QCOMPARE(droppedFiles(data), QStringList({"/p/with space.jpg", "/m/Chimes",
                                                  "/p/naïve ünïcode ✓.png", "/p/with space.jpg"}));
        // The uri-list text as a file manager writes it, percent-encoded.
        QMimeData raw;
        // The raw text is read like a file manager's drop. "#" lines are skipped and percent
        // escapes are decoded as UTF-8. A path whose escapes decode to a line break is dropped,
        // just like the unencoded one above.
        raw.setData(QStringLiteral("text/uri-list"),
                    "file:///p/a%20b.jpg\r\n# a comment\r\nfile:///p/%C3%A9t%C3%A9.png\r\n"
                    "file:///p/line%0Abreak.png\r\n");
        QCOMPARE(droppedFiles(raw), QStringList({"/p/a b.jpg", "/p/été.png"}));
        QMimeData text;
        // Plain text that merely looks like a path is not taken as a file.
        text.setText(QStringLiteral("/p/a.jpg"));
        QVERIFY(droppedFiles(text).isEmpty());
    }

    // ---- the file lists ----

    void aFolderOffersItsOwnFilesOfItsKind_data() {
        addKinds();
        QTest::addColumn<QStringList>("offered");
        // An album offers every file, whatever its name; a sound folder its sounds.
        QTest::newRow("pictures") << "pictures"
                                  << QStringList{"a.png",    "b.JPG", "C.jpeg", "d.gif",
                                                 "e.bmp",    "f.wav", "g.MID",  "h.midi",
                                                 "i.ogg",    "j.mp3", "k.flac", "noextension",
                                                 "notes.txt"};
        // Sound matching ignores case (".MID" counts) and takes both ".mid" and ".midi". Hidden
        // files, files in subfolders and folders are never offered.
        QTest::newRow("sounds") << "sounds" << QStringList{"f.wav", "g.MID", "h.midi",
                                                           "i.ogg", "j.mp3", "k.flac"};
    }
    void aFolderOffersItsOwnFilesOfItsKind() {
        QFETCH(QString, kind);
        QFETCH(QStringList, offered);
        DataFolder data;
        // The files are made in a different order from the expected one ("b.JPG" comes before
        // "a.png"), so the rows must come from the model's own ordering and not from the order of
        // creation.
        for (const char* name : {"b.JPG", "a.png", "C.jpeg", "d.gif", "e.bmp", "f.wav", "g.MID",
                                 "h.midi", "i.ogg", "j.mp3", "k.flac", "notes.txt", ".hidden.jpg",
                                 ".hidden.wav", "noextension", "deeper/x.wav", "deeper/y.png"}) {
            data.make(QStringLiteral("Mixed/") + QString::fromUtf8(name));
        }
        // These are directories whose names match the picture and sound patterns. They must still
        // not show up as files.
        QDir(data.path()).mkpath(QStringLiteral("Mixed/folder.jpg"));
        QDir(data.path()).mkpath(QStringLiteral("Mixed/folder.wav"));
        FolderFileModel files(patternsOf(kind));
        files.setFolder(data.path() + QStringLiteral("/Mixed"));
        QStringList shown;
        for (int row = 0; row < files.rowCount(); ++row) {
            shown.append(files.data(files.index(row)).toString());
        }
        QCOMPARE(shown, offered);
        // filePath joins the folder that was set with the row's name.
        QCOMPARE(files.filePath(0), data.path() + QStringLiteral("/Mixed/") + offered[0]);
        // A folder that does not exist leaves the model empty instead of keeping the earlier rows.
        files.setFolder(data.path() + QStringLiteral("/Gone"));
        QCOMPARE(files.rowCount(), 0);
    }

    // The album file list and the saver's first run list an album alike: the same files in
    // the same order, however the names are spelt.
    void anAlbumListsAsTheFirstRunTakesIt() {
        DataFolder data;
        // The names differ in accents, case, a leading underscore and digit runs ("10" against
        // "9"), so two orderings that differ anywhere would show it. "a b.txt" counts too, because
        // an album offers any file.
        const char* names[] = {"été.jpg", "f.jpg",  "E.jpg",     "_b.jpg",    "10.jpg",
                               "9.jpg",   "Zz.png", "apple.gif", "Ärger.jpg", "a b.txt"};
        for (const char* name : names) {
            data.make(QStringLiteral("Album/") + QString::fromUtf8(name));
        }
        const QString album = data.path() + QStringLiteral("/Album");
        // A language whose dictionary order differs from the storage's: the order stays its.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        FolderFileModel files(patternsOf(QStringLiteral("pictures")));
        files.setFolder(album);
        QStringList shown;
        for (int row = 0; row < files.rowCount(); ++row) {
            shown.append(files.fileName(row));
        }
        QLocale::setDefault(QLocale::system());
        QCOMPARE(shown, sortedFileNames(album));
        // All ten made files must be listed; none may be filtered out by the picture patterns.
        QCOMPARE(shown.size(), qsizetype(std::size(names)));
    }

    // The help page names every kind of sound that a sound folder offers.
    void theHelpPageNamesTheSoundKindsOffered() {
        // The help page is looked up next to the test executable. Each sound pattern must appear
        // on it wrapped in <code> tags, and a failure names the missing extension.
        QFile page(helpPagePath(QCoreApplication::applicationDirPath()));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString html = QString::fromUtf8(page.readAll());
        for (const QString& pattern : soundFilePatterns()) {
            const QString extension = pattern.mid(1); // "*.wav" names ".wav"
            QVERIFY2(
                html.contains(QStringLiteral("<code>") + extension + QStringLiteral("</code>")),
                qPrintable(extension));
        }
    }

    void aFileListDragCarriesFullPathsInListOrder() {
        DataFolder data;
        for (const char* name : {"a.wav", "b b.mid", "c.wav", "ö #1.wav"}) {
            data.make(QStringLiteral("Chimes/") + QString::fromUtf8(name));
        }
        // This is built with the second argument true, as in both drag tests. The root index still
        // does not accept drops.
        FolderFileModel files(soundFilePatterns(), true);
        const QString folder = data.path() + QStringLiteral("/Chimes");
        files.setFolder(folder);
        QVERIFY(!(files.flags(QModelIndex()) & Qt::ItemIsDropEnabled));
        // The tooltip carries the full path, not just the name that the display role shows.
        QCOMPARE(files.data(files.index(1), Qt::ToolTipRole).toString(),
                 folder + QStringLiteral("/b b.mid"));
        const std::unique_ptr<QMimeData> dragged(
            files.mimeData({files.index(3), files.index(0), files.index(1), files.index(0)}));
        QCOMPARE(droppedFiles(*dragged), (QStringList{folder + QStringLiteral("/a.wav"),
                                                      folder + QStringLiteral("/b b.mid"),
                                                      folder + QStringLiteral("/ö #1.wav")}));
    }

    // A name that is not valid UTF-8 is offered, dragged and dropped with its exact bytes, as
    // is an address that a file manager percent-encodes from such a name.
    void namesThatAreNotUtf8KeepTheirBytesFromListToDrop() {
        DataFolder data;
        const QString folder = data.path() + QStringLiteral("/Old");
        QVERIFY(QDir().mkpath(folder));
        // The name holds a byte that is not valid UTF-8. An empty result means the file could not
        // be written, so the test stops there.
        const QString path = writeRawFile(folder, "Kl\xE4nge.wav", "x");
        QVERIFY(!path.isEmpty());
        FolderFileModel files(soundFilePatterns(), true);
        files.setFolder(folder);
        QCOMPARE(files.rowCount(), 1);
        // The model's path must match the path that was written exactly, so no byte was replaced
        // along the way.
        QCOMPARE(files.filePath(0), path);
        const std::unique_ptr<QMimeData> dragged(files.mimeData({files.index(0)}));
        QCOMPARE(droppedFiles(*dragged), QStringList{path});

        QMimeData raw;
        // The escapes decode to bytes that are not all valid UTF-8. They must reach the path
        // through platform::fileNameFromBytes, the same conversion a raw name on disk goes
        // through.
        raw.setData(QStringLiteral("text/uri-list"), "file:///p/%FF%FE%C3%A9.jpg\r\n");
        QCOMPARE(droppedFiles(raw),
                 QStringList{platform::fileNameFromBytes("/p/\xFF\xFE\xC3\xA9.jpg")});
    }

    // ---- the model over the list file ----

    void theLoadReadsTheListFileWithoutBlankLines_data() {
        addKinds();
        // The second pictures row expects a list file spelt in small letters to be found as well.
        QTest::addColumn<QString>("file"); // as the file lies in the data folder
        QTest::newRow("pictures") << "pictures"
                                  << "Playlist.txt";
        QTest::newRow("pictures, named in small letters") << "pictures"
                                                          << "playlist.txt";
        QTest::newRow("sounds") << "sounds"
                                << "sounds.txt";
    }
    void theLoadReadsTheListFileWithoutBlankLines() {
        QFETCH(QString, kind);
        QFETCH(QString, file);
        DataFolder data;
        // The file mixes CRLF and LF endings and has an empty line. The load must yield just two
        // entries, with no trailing carriage return on them.
        data.make(file, "/m/one.wav\r\n\r\n/m/Two Words.JPG\n");
        PlayListModel model(policyOf(kind), data.path());
        model.load();
        QCOMPARE(model.list().paths.entries, QStringList({"/m/one.wav", "/m/Two Words.JPG"}));
        // The display role gives the file name and PathRole the full path. Only the sounds
        // configuration gives a tooltip.
        QCOMPARE(model.data(model.index(1)).toString(), QStringLiteral("Two Words.JPG"));
        QCOMPARE(model.data(model.index(1), PlayListModel::PathRole).toString(),
                 QStringLiteral("/m/Two Words.JPG"));
        QCOMPARE(model.data(model.index(1), Qt::ToolTipRole).isValid(),
                 kind == QLatin1String("sounds"));
    }

    void dropsAppendAndRewriteTheListFile_data() {
        addKinds();
        QTest::addColumn<QStringList>("dropped");
        // This folder is never created. A drop takes paths without checking that they exist, and
        // both kinds accept folders, repeats and text files.
        const QString dir = QStringLiteral("/home/u/Files/");
        for (const char* kind : {"pictures", "sounds"}) {
            QTest::addRow("%s, three in their order", kind)
                << kind
                << QStringList{dir + QStringLiteral("c.wav"), dir + QStringLiteral("a.png"),
                               dir + QStringLiteral("b.mid")};
            QTest::addRow("%s, blanks and letters beyond ASCII", kind)
                << kind
                << QStringList{dir + QStringLiteral("Sea side/Wellen – Brandung.wav"),
                               dir + QStringLiteral("Ночь 日本.png")};
            QTest::addRow("%s, the same file twice", kind)
                << kind
                << QStringList{dir + QStringLiteral("a.wav"), dir + QStringLiteral("a.wav")};
            QTest::addRow("%s, a folder and files of no kind", kind)
                << kind
                << QStringList{dir + QStringLiteral("Chimes"), dir + QStringLiteral("readme.txt")};
        }
    }
    void dropsAppendAndRewriteTheListFile() {
        QFETCH(QString, kind);
        QFETCH(QStringList, dropped);
        DataFolder data;
        const PlayListPolicy policy = policyOf(kind);
        const QStringList before{QStringLiteral("/old/one.wav")};
        // The list file is written in the same format that listFileBytes gives for the model's
        // rewrite, so the byte compare at the end checks the whole file.
        data.make(policy.fileName, listFileBytes(before));
        PlayListModel model(policy, data.path());
        model.load();
        // filesDrop is called once for each call so that each gets fresh data. Both a copy and a
        // move are accepted. The drop at row 0 still appends after the loaded entry, as the entry
        // compare shows.
        QVERIFY(model.canDropMimeData(filesDrop(dropped).get(), Qt::CopyAction, -1, 0, {}));
        QVERIFY(model.dropMimeData(filesDrop(dropped).get(), Qt::MoveAction, 0, 0, {}));
        QCOMPARE(model.list().paths.entries, before + dropped);
        QCOMPARE(model.data(model.index(1)).toString(), GetFileName(dropped[0]));
        // The drop itself rewrites the list file; no save call comes between them.
        QCOMPARE(fileBytes(data.path() + u'/' + policy.fileName), listFileBytes(before + dropped));
    }

    void dropsWithoutFileNamesAddNothing_data() {
        addKinds();
        QTest::newRow("pictures") << "pictures";
        QTest::newRow("sounds") << "sounds";
    }
    void dropsWithoutFileNamesAddNothing() {
        QFETCH(QString, kind);
        DataFolder data;
        const PlayListPolicy policy = policyOf(kind);
        data.make(policy.fileName, "/old/one.wav\n");
        PlayListModel model(policy, data.path());
        model.load();
        // The list's own entries carry their rows, and the list says it gives that kind.
        const std::unique_ptr<QMimeData> ownRows(model.mimeData({model.index(0)}));
        // The internal drag carries no file addresses. Its payload under the policy's rows type is
        // the row number written as text.
        QVERIFY(!ownRows->hasUrls());
        QCOMPARE(ownRows->data(policy.rowsMimeType), QByteArray("0"));
        QVERIFY(model.mimeTypes().contains(policy.rowsMimeType));
        QMimeData web;
        web.setUrls({QUrl(QStringLiteral("https://example.org/a.wav"))});
        QMimeData text;
        text.setText(QStringLiteral("/old/two.wav"));
        // The list's own rows, a web address and plain text are all refused, both by the check and
        // by the drop itself. The row count and the file bytes stay exactly as loaded.
        for (const QMimeData* dropped : {ownRows.get(), &web, &text}) {
            QVERIFY(!model.canDropMimeData(dropped, Qt::CopyAction, -1, 0, {}));
            QVERIFY(!model.dropMimeData(dropped, Qt::CopyAction, -1, 0, {}));
        }
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(fileBytes(data.path() + u'/' + policy.fileName), QByteArray("/old/one.wav\n"));
    }

    void aDropPastTheLimit_data() {
        addKinds();
        QTest::addColumn<bool>("limited");
        QTest::newRow("pictures: what fits, nothing written") << "pictures" << true;
        QTest::newRow("sounds: no limit") << "sounds" << false;
    }
    void aDropPastTheLimit() {
        QFETCH(QString, kind);
        QFETCH(bool, limited);
        // Any message shown while the test runs is recorded, so the test can check that none
        // appears.
        RecordingMessages messages;
        DataFolder data;
        const PlayListPolicy policy = policyOf(kind);
        QStringList full;
        // The list is one entry short of kMaxPlayListEntries, so of the two dropped paths exactly
        // one fits under a limit.
        for (qsizetype i = 0; i < kMaxPlayListEntries - 1; ++i) {
            full.append(QStringLiteral("/p/%1.jpg").arg(i));
        }
        data.make(policy.fileName, listFileBytes(full));
        PlayListModel model(policy, data.path());
        model.load();
        const QStringList dropped{QStringLiteral("/fits.jpg"), QStringLiteral("/over.jpg")};
        // The drop reports success even when a limit cuts it short.
        QVERIFY(model.dropMimeData(filesDrop(dropped).get(), Qt::CopyAction, -1, 0, {}));
        QVERIFY(messages.shown.isEmpty());
        // Pictures: the list takes "/fits.jpg" and reaches the limit, but the file keeps only the
        // old entries. Sounds: both paths are added and written. Neither case shows a message.
        QCOMPARE(model.rowCount(), full.size() + (limited ? 1 : 2));
        QCOMPARE(model.list().paths.entries.last(), limited ? dropped[0] : dropped[1]);
        QCOMPARE(fileBytes(data.path() + u'/' + policy.fileName),
                 listFileBytes(limited ? full : full + dropped));
    }

    void aRewriteThatFails_data() {
        addKinds();
        QTest::addColumn<bool>("passedOn");
        QTest::newRow("pictures: to the caller") << "pictures" << true;
        QTest::newRow("sounds: quietly") << "sounds" << false;
    }
    void aRewriteThatFails() {
        QFETCH(QString, kind);
        QFETCH(bool, passedOn);
        RecordingMessages messages;
        DataFolder data;
        const PlayListPolicy policy = policyOf(kind);
        data.make(policy.fileName, listFileBytes({QStringLiteral("/s/a.wav")}));
        PlayListModel model(policy, data.path());
        model.load();
        // Removing the data folder makes the list file impossible to create. The drop below still
        // succeeds and changes the list in memory.
        QVERIFY(data.dir.remove()); // the folder is gone: no file can be made in it
        QVERIFY(model.dropMimeData(filesDrop({QStringLiteral("/s/b.wav")}).get(), Qt::CopyAction,
                                   -1, 0, {}));
        bool threw = false;
        bool saved = true;
        // reportOf runs the save while watching for reports. Pictures must throw a Failure. For
        // sounds "threw" stays false, so the check below can only pass with save returning false
        // and no exception.
        const QString report = reportOf(messages, [&] {
            try {
                saved = model.save();
            } catch (const Failure&) {
                threw = true;
            }
        });
        QVERIFY2(report.isEmpty(), qPrintable(report));
        QVERIFY(messages.shown.isEmpty());
        QCOMPARE(threw, passedOn);
        QVERIFY(!saved || threw);
        // The list keeps the change; once the folder takes files, the next rewrite has it all.
        QCOMPARE(model.list().paths.entries, QStringList({"/s/a.wav", "/s/b.wav"}));
        // Once the folder exists again, one more change and a save write the whole list in memory,
        // including the drop whose own rewrite failed. moveUp(1) swaps the two entries, which
        // gives b before a.
        QVERIFY(QDir().mkpath(data.path()));
        QVERIFY(model.moveUp(1));
        QVERIFY(model.save());
        QCOMPARE(fileBytes(data.path() + u'/' + policy.fileName),
                 listFileBytes({QStringLiteral("/s/b.wav"), QStringLiteral("/s/a.wav")}));
    }
};

// This builds a main around a QCoreApplication, so the tests run without a window system.
QTEST_GUILESS_MAIN(TestPlayList)
#include "tst_PlayList.moc"
