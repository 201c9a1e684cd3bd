// The play list operations and the album file listing, without any window.
#include "settings/PlayLists.h"
#include "storage/Failure.h"

#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace vantrel;

using Runs = QList<std::pair<qsizetype, qsizetype>>;

namespace {

// Builds the lists through `appendEntries` from empty, so every test starts from lists filled the
// same way the code under test fills them.
PlayLists listsOf(const QStringList& paths) {
    PlayLists lists;
    appendEntries(lists, paths);
    return lists;
}

// Maps each path through `GetFileName`, keeping order and duplicates, to give the names list
// expected next to a paths list.
QStringList namesOf(const QStringList& paths) {
    QStringList names;
    for (const QString& p : paths) {
        names.append(GetFileName(p));
    }
    return names;
}

// Checks the invariant kept after every change: the names list holds the file name of each path at
// the same index, and both lists share one position.
void verifyInStep(const PlayLists& lists) {
    QCOMPARE(lists.names.entries, namesOf(lists.paths.entries));
    QCOMPARE(lists.names.position, lists.paths.position);
}

// Four paths in different folders with different extensions, so the row tables below can name each
// expected entry by its index.
const QStringList kFour{"/a/one.jpg", "/b/two.png", "/c/three.gif", "/d/four.bmp"};

} // namespace

class PlayListsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Appending neither drops duplicates nor checks the kind of file: the repeated "/x/a.jpg" and
    // the extensionless "/folder" are both kept after the existing entry, and names with blanks
    // and non-ASCII letters stay in step.
    void appendKeepsOrderDuplicatesAndNames() {
        PlayLists lists = listsOf({"/x/a.jpg"});
        appendEntries(lists, {"/y/b c.jpg", "/x/a.jpg", "/z/ü ß.png", "/folder"});
        QCOMPARE(lists.paths.entries,
                 QStringList({"/x/a.jpg", "/y/b c.jpg", "/x/a.jpg", "/z/ü ß.png", "/folder"}));
        verifyInStep(lists);
    }

    // Fills to two below `kMaxPlayListEntries` and then appends three paths. The first two are
    // expected to be taken before `Failure` with `failure::Overflow` is thrown, so an append that
    // overflows is not all-or-nothing. A further append to the full lists throws again and leaves
    // the count unchanged.
    void appendStopsAtTheLimitWithOverflow() {
        PlayLists lists;
        QStringList many;
        for (int i = 0; i < kMaxPlayListEntries - 2; ++i) {
            many.append(QStringLiteral("/p/%1.jpg").arg(i));
        }
        appendEntries(lists, many);
        try {
            appendEntries(lists, {"/last1.jpg", "/last2.jpg", "/over.jpg"});
            QFAIL("no overflow");
        } catch (const Failure& f) {
            QCOMPARE(f.number(), failure::Overflow);
        }
        QCOMPARE(lists.count(), kMaxPlayListEntries);
        QCOMPARE(lists.paths.entries.last(), QStringLiteral("/last2.jpg"));
        QCOMPARE(lists.names.count(), kMaxPlayListEntries);
        QVERIFY_THROWS_EXCEPTION(Failure, appendEntries(lists, {"/more.jpg"}));
        QCOMPARE(lists.count(), kMaxPlayListEntries);
    }

    // Each row gives the direction, the row to move, the expected return, the expected order and
    // the expected `paths.position`. When a move happens, the position is the moved entry's new
    // row: "up the last" swaps rows 3 and 2 and gives position 2. Each refused move expects -1.
    void moves_data() {
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<int>("position");
        const QStringList same = kFour;
        QTest::newRow("up the second")
            << true << 1 << true << QStringList{kFour[1], kFour[0], kFour[2], kFour[3]} << 0;
        QTest::newRow("up the last")
            << true << 3 << true << QStringList{kFour[0], kFour[1], kFour[3], kFour[2]} << 2;
        QTest::newRow("up the first") << true << 0 << false << same << -1;
        QTest::newRow("up none") << true << -1 << false << same << -1;
        QTest::newRow("down the first")
            << false << 0 << true << QStringList{kFour[1], kFour[0], kFour[2], kFour[3]} << 1;
        QTest::newRow("down the third")
            << false << 2 << true << QStringList{kFour[0], kFour[1], kFour[3], kFour[2]} << 3;
        QTest::newRow("down the last") << false << 3 << false << same << -1;
        QTest::newRow("down none") << false << -1 << false << same << -1;
        QTest::newRow("past the end") << false << 9 << false << same << -1;
    }
    // Runs one move on a fresh copy of `kFour`, then checks the return value, the order, the
    // position and that names followed paths.
    void moves() {
        QFETCH(bool, up);
        QFETCH(int, index);
        QFETCH(bool, moved);
        QFETCH(QStringList, after);
        QFETCH(int, position);
        PlayLists lists = listsOf(kFour);
        QCOMPARE(up ? moveEntryUp(lists, index) : moveEntryDown(lists, index), moved);
        QCOMPARE(lists.paths.entries, after);
        QCOMPARE(lists.paths.position, position);
        verifyInStep(lists);
    }

    // On empty lists, row 0 is out of range in both directions, so both moves refuse and add
    // nothing.
    void movesOnAnEmptyListChangeNothing() {
        PlayLists lists;
        QVERIFY(!moveEntryUp(lists, 0));
        QVERIFY(!moveEntryDown(lists, 0));
        QCOMPARE(lists.count(), 0);
    }

    // `rowRunsFromLast` turns rows into (first, count) runs of consecutive rows, with duplicates
    // merged and the highest run first. Example: {5, 0, 2, 3, 9, 1} sorts to 0 1 2 3 5 9, giving
    // runs {0,4}, {5,1} and {9,1}, which come back as {9,1}, {5,1}, {0,4}.
    void runsOfRows_data() {
        QTest::addColumn<QList<qsizetype>>("rows");
        QTest::addColumn<Runs>("runs");
        QTest::newRow("none") << QList<qsizetype>{} << Runs{};
        QTest::newRow("one") << QList<qsizetype>{4} << Runs{{4, 1}};
        QTest::newRow("scattered, any order")
            << QList<qsizetype>{5, 0, 2, 3, 9, 1} << Runs{{9, 1}, {5, 1}, {0, 4}};
        QTest::newRow("repeated") << QList<qsizetype>{2, 2, 3} << Runs{{2, 2}};
    }
    void runsOfRows() {
        QFETCH(QList<qsizetype>, rows);
        QFETCH(Runs, runs);
        QCOMPARE(rowRunsFromLast(rows), runs);
    }

    // Each row gives the rows to remove and the entries of `kFour` expected to be left.
    void removingRowsByRunsOrInOnePassAgree_data() {
        QTest::addColumn<QList<qsizetype>>("rows");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("first two and last") << QList<qsizetype>{3, 0, 1} << QStringList{kFour[2]};
        QTest::newRow("repeated") << QList<qsizetype>{2, 2}
                                  << QStringList{kFour[0], kFour[1], kFour[3]};
        QTest::newRow("all") << QList<qsizetype>{0, 1, 2, 3} << QStringList{};
        QTest::newRow("none") << QList<qsizetype>{} << kFour;
    }
    // Removing run by run, highest first, must leave the same entries as `removeEntryRows` in one
    // pass. Example: rows {3, 0, 1} give runs {3,1} then {0,2}; removing row 3 and then rows 0 and
    // 1 leaves only `kFour[2]`.
    void removingRowsByRunsOrInOnePassAgree() {
        QFETCH(QList<qsizetype>, rows);
        QFETCH(QStringList, left);
        PlayLists byRuns = listsOf(kFour);
        for (const auto& [first, count] : rowRunsFromLast(rows)) {
            removeEntries(byRuns, first, count);
        }
        PlayLists onePass = listsOf(kFour);
        removeEntryRows(onePass, rows);
        QCOMPARE(byRuns.paths.entries, left);
        QCOMPARE(onePass.paths.entries, left);
        verifyInStep(byRuns);
        verifyInStep(onePass);
    }

    // Only local file URLs count. They come back in drop order with duplicates kept, and the https
    // URL is skipped. Raw uri-list text is percent-decoded and its "#" comment line is skipped.
    // Plain text with no URLs gives nothing.
    void droppedFilesAreTheLocalOnesInOrder() {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/p/with space.jpg")),
                      QUrl(QStringLiteral("https://example.org/remote.jpg")),
                      QUrl::fromLocalFile(QStringLiteral("/p/naïve ünïcode ✓.png")),
                      QUrl::fromLocalFile(QStringLiteral("/p/with space.jpg"))});
        QCOMPARE(droppedFiles(data),
                 QStringList({"/p/with space.jpg", "/p/naïve ünïcode ✓.png", "/p/with space.jpg"}));
        // The uri-list text as a file manager writes it, percent-encoded.
        QMimeData raw;
        raw.setData(QStringLiteral("text/uri-list"),
                    "file:///p/a%20b.jpg\r\n# a comment\r\nfile:///p/%C3%A9t%C3%A9.png\r\n");
        QCOMPARE(droppedFiles(raw), QStringList({"/p/a b.jpg", "/p/été.png"}));
        QMimeData text;
        text.setText(QStringLiteral("/p/a.jpg"));
        QVERIFY(droppedFiles(text).isEmpty());
    }

    // Expects files with picture extensions matched in any case, sorted by name ignoring case (a,
    // b.JPG, C.jpeg). Hidden files, non-picture files, files without an extension and a folder
    // named "folder.jpg" are all left out. A folder that does not exist gives an empty list.
    void albumShowsItsPictureFilesByName() {
        QTemporaryDir dir;
        const auto touch = [&](const QString& name) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        };
        for (const char* name : {"b.JPG", "a.png", "C.jpeg", "notes.txt", ".hidden.jpg",
                                 "noextension", "d.gif", "e.bmp"}) {
            touch(QString::fromUtf8(name));
        }
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.jpg")));
        QCOMPARE(pictureFileNames(dir.path()),
                 QStringList({"a.png", "b.JPG", "C.jpeg", "d.gif", "e.bmp"}));
        QVERIFY(pictureFileNames(dir.filePath(QStringLiteral("gone"))).isEmpty());
    }
};

// Runs the tests without a GUI application, since no window is needed here.
QTEST_GUILESS_MAIN(PlayListsTest)
#include "tst_PlayLists.moc"
