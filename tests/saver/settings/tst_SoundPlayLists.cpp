/*
 * Tests sound play lists at two levels. The first level is free functions on `SoundPlayLists` that
 * append, remove and move entries, read drops and list a folder's sound files. The second level is
 * two models: `SoundFileListModel`, which drags folder files out, and `SoundPlayListModel`, which
 * holds the lists loaded from "sounds.txt" in a data folder and rewrites that file on changes.
 * After every change the tests check that `lstSoundList` holds the file name of each path in
 * `lstSound`. Model tests build a temporary `DataFolder`, call `load()` before any change, and
 * compare the file's bytes with `listFileBytes` to tell whether a change rewrote it.
 */
#include "SoundTestFiles.h"
#include "TestSupport.h"
#include "settings/SoundFileListModel.h"
#include "settings/SoundPlayListModel.h"
#include "settings/SoundPlayLists.h"

#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Fills fresh lists through `appendSounds`, the same call the tests check.
SoundPlayLists listsOf(const QStringList& paths) {
    SoundPlayLists lists;
    appendSounds(lists, paths);
    return lists;
}

// Splits on blanks and skips empty parts, so "a b c" gives three letters and an empty string gives
// an empty list.
QStringList letters(const QString& text) {
    return text.split(u' ', Qt::SkipEmptyParts);
}

/// Play lists named by single letters, as paths in one folder.
QStringList pathsOf(const QStringList& letterNames) {
    // Each letter x becomes "/s/x.wav", so "b a" maps to "/s/b.wav", "/s/a.wav".
    QStringList paths;
    for (const QString& letter : letterNames) {
        paths.append(QStringLiteral("/s/") + letter + QStringLiteral(".wav"));
    }
    return paths;
}

// Compares entries only; the move test checks the two positions itself.
void verifyInStep(const SoundPlayLists& lists) {
    QCOMPARE(lists.lstSoundList.entries, namesOf(lists.lstSound.entries));
}

} // namespace

class TestSoundPlayLists : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row's paths are appended after "/s/first.wav". The names expected are the last part of
    // each path, with nothing filtered: blanks, non-ASCII letters, duplicates, a folder and a text
    // file all go in.
    void appendTakesEveryPathAsItComes_data() {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("blanks and letters beyond ASCII")
            << QStringList{QStringLiteral("/home/u/My Sounds/Glöckchen – Nacht.wav"),
                           QStringLiteral("/home/u/音/鐘.mid")}
            << QStringList{QStringLiteral("Glöckchen – Nacht.wav"), QStringLiteral("鐘.mid")};
        QTest::newRow("the same file twice")
            << QStringList{QStringLiteral("/s/a.wav"), QStringLiteral("/s/a.wav")}
            << QStringList{QStringLiteral("a.wav"), QStringLiteral("a.wav")};
        QTest::newRow("a folder and a text file")
            << QStringList{QStringLiteral("/s/Chimes"), QStringLiteral("/s/notes.txt")}
            << QStringList{QStringLiteral("Chimes"), QStringLiteral("notes.txt")};
    }

    void appendTakesEveryPathAsItComes() {
        QFETCH(QStringList, paths);
        QFETCH(QStringList, names);
        SoundPlayLists lists = listsOf({QStringLiteral("/s/first.wav")});
        appendSounds(lists, paths);
        QCOMPARE(lists.lstSound.entries, QStringList{QStringLiteral("/s/first.wav")} + paths);
        QCOMPARE(lists.lstSoundList.entries, QStringList{QStringLiteral("first.wav")} + names);
    }

    // Rows may come in any order. Repeats count once, and rows outside 0 to 4 are ignored.
    // Example: from a b c d e, rows {-1, 5, 1} remove only b.
    void removeTakesTheRowsFromBothLists_data() {
        QTest::addColumn<QList<qsizetype>>("rows");
        QTest::addColumn<QString>("left");
        QTest::newRow("three, any order") << QList<qsizetype>{3, 0, 1} << QStringLiteral("c e");
        QTest::newRow("repeats") << QList<qsizetype>{2, 2, 4} << QStringLiteral("a b d");
        QTest::newRow("out of range") << QList<qsizetype>{-1, 5, 1} << QStringLiteral("a c d e");
        QTest::newRow("all") << QList<qsizetype>{0, 1, 2, 3, 4} << QString();
    }

    void removeTakesTheRowsFromBothLists() {
        QFETCH(QList<qsizetype>, rows);
        QFETCH(QString, left);
        SoundPlayLists lists = listsOf(pathsOf(letters(QStringLiteral("a b c d e"))));
        removeSounds(lists, rows);
        QCOMPARE(lists.lstSound.entries, pathsOf(letters(left)));
        verifyInStep(lists);
    }

    // Lists are written as blank-separated letters. `movedTo` is the row the entry lands on.
    void movesExchangeNeighbours_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("up");
        QTest::addColumn<qsizetype>("current");
        QTest::addColumn<QString>("after");
        QTest::addColumn<qsizetype>("movedTo"); // -1: nothing moved
        QTest::newRow("up") << "a b c" << true << qsizetype(2) << "a c b" << qsizetype(1);
        QTest::newRow("up the first")
            << "a b c" << true << qsizetype(0) << "a b c" << qsizetype(-1);
        QTest::newRow("up, none current")
            << "a b" << true << qsizetype(-1) << "a b" << qsizetype(-1);
        QTest::newRow("up, empty") << "" << true << qsizetype(0) << "" << qsizetype(-1);
        QTest::newRow("down") << "a b c" << false << qsizetype(0) << "b a c" << qsizetype(1);
        QTest::newRow("down the last")
            << "a b c" << false << qsizetype(2) << "a b c" << qsizetype(-1);
        QTest::newRow("down past the end")
            << "a b" << false << qsizetype(7) << "a b" << qsizetype(-1);
        QTest::newRow("down, empty") << "" << false << qsizetype(0) << "" << qsizetype(-1);
    }

    // The moves return an optional row, and `value_or(-1)` lets a refused move compare equal to
    // -1. When an entry moves, both lists' positions must follow it to its new row.
    void movesExchangeNeighbours() {
        QFETCH(QString, before);
        QFETCH(bool, up);
        QFETCH(qsizetype, current);
        QFETCH(QString, after);
        QFETCH(qsizetype, movedTo);
        SoundPlayLists lists = listsOf(pathsOf(letters(before)));
        const auto moved = up ? moveSoundUp(lists, current) : moveSoundDown(lists, current);
        QCOMPARE(moved.value_or(-1), movedTo);
        QCOMPARE(lists.lstSound.entries, pathsOf(letters(after)));
        verifyInStep(lists);
        if (moved) {
            QCOMPARE(lists.lstSound.position, movedTo);
            QCOMPARE(lists.lstSoundList.position, movedTo);
        }
    }

    void dropsGiveLocalPathsInTheirOrder() {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QStringLiteral("/m/z last.wav")),
                      QUrl(QStringLiteral("https://example.org/a.wav")),
                      QUrl(QStringLiteral("file:///m/Chimes/")),
                      QUrl::fromLocalFile(QStringLiteral("/m/two\nlines.wav")),
                      QUrl(QStringLiteral("file:///m/%C3%A4rger%20gro%C3%9F.mid"))});
        QCOMPARE(droppedFilePaths(data),
                 (QStringList{QStringLiteral("/m/z last.wav"), QStringLiteral("/m/Chimes"),
                              QStringLiteral("/m/ärger groß.mid")}));
        QMimeData text;
        text.setText(QStringLiteral("/m/a.wav"));
        QVERIFY(droppedFilePaths(text).isEmpty());
    }

    // Expects wav, mid, midi, ogg, mp3 and flac files matched in any case, sorted by name ignoring
    // case. Text and picture files, hidden files, files inside a subfolder and a folder named
    // "folder.wav" are left out. A missing folder gives an empty list.
    void soundFilesAreTheSoundsOfTheFolderItself() {
        DataFolder data;
        for (const char* name : {"b.WAV", "a.wav", "c.mid", "d.midi", "e.ogg", "f.mp3", "g.flac",
                                 "notes.txt", "picture.jpg", ".hidden.wav", "deeper/x.wav"}) {
            data.make(QStringLiteral("sounds/Mixed/") + QString::fromUtf8(name));
        }
        QDir(data.sounds()).mkpath(QStringLiteral("Mixed/folder.wav"));
        QCOMPARE(
            soundFileNames(data.sounds() + QStringLiteral("/Mixed")),
            (QStringList{QStringLiteral("a.wav"), QStringLiteral("b.WAV"), QStringLiteral("c.mid"),
                         QStringLiteral("d.midi"), QStringLiteral("e.ogg"), QStringLiteral("f.mp3"),
                         QStringLiteral("g.flac")}));
        QVERIFY(soundFileNames(data.sounds() + QStringLiteral("/Gone")).isEmpty());
    }

    // The file list refuses drops at its root. A drag of rows 3, 0 and 1 must carry full paths in
    // list order (a, "b b", "ö #1"), not in the order the rows were picked. Blanks, "#" and
    // non-ASCII letters must survive the round trip through `droppedFilePaths`.
    void fileListDragCarriesFullPathsInListOrder() {
        DataFolder data;
        for (const char* name : {"a.wav", "b b.mid", "c.wav", "ö #1.wav"}) {
            data.make(QStringLiteral("sounds/Chimes/") + QString::fromUtf8(name));
        }
        SoundFileListModel files;
        files.setFolder(data.sounds() + QStringLiteral("/Chimes"));
        QCOMPARE(files.rowCount(), 4);
        QVERIFY(!(files.flags(QModelIndex()) & Qt::ItemIsDropEnabled));
        const std::unique_ptr<QMimeData> dragged(
            files.mimeData({files.index(3), files.index(0), files.index(1)}));
        QCOMPARE(droppedFilePaths(*dragged),
                 (QStringList{data.sounds() + QStringLiteral("/Chimes/a.wav"),
                              data.sounds() + QStringLiteral("/Chimes/b b.mid"),
                              data.sounds() + QStringLiteral("/Chimes/ö #1.wav")}));
    }

    // The model over the two lists, with "sounds.txt" behind it.

    void dropsAppendAndRewriteTheListFile_data() {
        QTest::addColumn<QStringList>("dropped");
        const QString dir = QStringLiteral("/home/u/Music/");
        QTest::newRow("three files")
            << QStringList{dir + QStringLiteral("c.wav"), dir + QStringLiteral("a.mid"),
                           dir + QStringLiteral("b.wav")};
        QTest::newRow("blanks and letters beyond ASCII")
            << QStringList{dir + QStringLiteral("Sea side/Wellen – Brandung.wav"),
                           dir + QStringLiteral("Ночь.mid")};
        QTest::newRow("the same file twice")
            << QStringList{dir + QStringLiteral("a.wav"), dir + QStringLiteral("a.wav")};
        QTest::newRow("a folder and files that are no sounds")
            << QStringList{dir + QStringLiteral("Chimes"), dir + QStringLiteral("readme.txt"),
                           dir + QStringLiteral("cover.jpg")};
    }

    // The drop names row 0 with `Qt::MoveAction`, yet the dropped paths are expected after the
    // existing entry, not before it. Row 1 then shows the first dropped file's name, and
    // "sounds.txt" must hold the whole new list.
    void dropsAppendAndRewriteTheListFile() {
        QFETCH(QStringList, dropped);
        DataFolder data;
        const QStringList before{QStringLiteral("/old/one.wav")};
        data.make(QStringLiteral("sounds.txt"), listFileBytes(before));
        SoundPlayListModel model(data.path());
        model.load();
        QVERIFY(model.dropMimeData(uriList(dropped).get(), Qt::MoveAction, 0, 0, {}));
        QCOMPARE(model.lists().lstSound.entries, before + dropped);
        verifyInStep(model.lists());
        QCOMPARE(model.data(model.index(1)).toString(), GetFileName(dropped[0]));
        QCOMPARE(fileBytes(data.soundsFile()), listFileBytes(before + dropped));
    }

    // One drop of 1000 paths must give 1000 rows and a list file holding all of them, in order.
    void aThousandFilesInOneDrop() {
        DataFolder data;
        QStringList dropped;
        for (int i = 0; i < 1000; ++i) {
            dropped.append(QStringLiteral("/music/set %1/track %1.wav").arg(i));
        }
        SoundPlayListModel model(data.path());
        model.load();
        QVERIFY(model.dropMimeData(uriList(dropped).get(), Qt::CopyAction, -1, 0, {}));
        QCOMPARE(model.rowCount(), 1000);
        QCOMPARE(model.data(model.index(999)).toString(), QStringLiteral("track 999.wav"));
        QCOMPARE(fileBytes(data.soundsFile()), listFileBytes(dropped));
    }

    // The model's own drag data carries no URLs, so its rows cannot be dropped back in. A web URL
    // is refused as well. Both are refused by `canDropMimeData` and `dropMimeData`. The file keeps
    // its hand-written bare line feed, which shows it was not rewritten.
    void dropsWithoutFileNamesAddNothing() {
        DataFolder data;
        data.make(QStringLiteral("sounds.txt"), "/old/one.wav\n");
        SoundPlayListModel model(data.path());
        model.load();
        const std::unique_ptr<QMimeData> ownRows(model.mimeData({model.index(0)}));
        QVERIFY(!ownRows->hasUrls());
        QVERIFY(!model.canDropMimeData(ownRows.get(), Qt::CopyAction, -1, 0, {}));
        QVERIFY(!model.dropMimeData(ownRows.get(), Qt::CopyAction, -1, 0, {}));
        QMimeData web;
        web.setUrls({QUrl(QStringLiteral("https://example.org/a.wav"))});
        QVERIFY(!model.canDropMimeData(&web, Qt::CopyAction, -1, 0, {}));
        QVERIFY(!model.dropMimeData(&web, Qt::CopyAction, -1, 0, {}));
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(fileBytes(data.soundsFile()), QByteArray("/old/one.wav\n")); // not rewritten
    }

    void movesThatCannotMoveLeaveTheFileAlone() {
        DataFolder data;
        // Written by hand with bare line feeds: a rewrite would end the lines with CR LF.
        data.make(QStringLiteral("sounds.txt"), "/s/a.wav\n/s/b.wav\n");
        SoundPlayListModel model(data.path());
        model.load();
        // Up from row 0, down from the last row and down from -1 must all return no row and leave
        // the bytes as they were written by hand. The one real move returns row 1 and rewrites the
        // file as b, a.
        QVERIFY(!model.moveUp(0));
        QVERIFY(!model.moveDown(1));
        QVERIFY(!model.moveDown(-1));
        QCOMPARE(fileBytes(data.soundsFile()), QByteArray("/s/a.wav\n/s/b.wav\n"));
        QCOMPARE(model.moveDown(0), qsizetype(1));
        QCOMPARE(fileBytes(data.soundsFile()),
                 listFileBytes(pathsOf({QStringLiteral("b"), QStringLiteral("a")})));
    }

    // Each row either removes the data folder or leaves it read-only.
    void aDataFolderThatTakesNoFileCostsNothingButTheFile_data() {
        QTest::addColumn<bool>("folderGone"); // else read-only
        QTest::newRow("read-only") << false;
        QTest::newRow("gone") << true;
    }

    // After load, "sounds.txt" cannot be written. The in-memory changes still take effect, with no
    // message and an empty report. `addFiles` and `removeEntries` return false. The trace goes: a
    // plus b c d gives a b c d; removing row 0 gives b c d; moving row 2 up gives b d c and
    // returns row 1. `undo()` runs before the folder is removed so the removal is allowed. The
    // read-only row is skipped where the folder stays writable.
    void aDataFolderThatTakesNoFileCostsNothingButTheFile() {
        QFETCH(bool, folderGone);
        RecordingMessages messages;
        DataFolder data;
        data.make(QStringLiteral("sounds.txt"), listFileBytes(pathsOf({QStringLiteral("a")})));
        SoundPlayListModel model(data.path());
        model.load();
        ReadOnlyFolder readOnly(data.path());
        if (folderGone) {
            readOnly.undo();
            QVERIFY(data.dir.remove());
        } else if (!readOnly.effective()) {
            QSKIP("this file system lets the superuser write into any folder");
        }
        bool added = true;
        bool removed = true;
        std::optional<qsizetype> moved;
        const QString report = reportOf(messages, [&] {
            added = model.addFiles(pathsOf(letters(QStringLiteral("b c d"))));
            removed = model.removeEntries({0});
            moved = model.moveUp(2);
        });
        QVERIFY2(report.isEmpty(), qPrintable(report));
        QVERIFY(messages.shown.isEmpty());
        QVERIFY(!added);
        QVERIFY(!removed);
        QCOMPARE(moved.value_or(-1), qsizetype(1));
        QCOMPARE(model.lists().lstSound.entries, pathsOf(letters(QStringLiteral("b d c"))));
        verifyInStep(model.lists());
        // Once the folder takes files again, the next change writes the whole list.
        readOnly.undo();
        // Recreates the folder after the "gone" row deleted it; for the read-only row it already
        // exists.
        QDir().mkpath(data.path());
        QVERIFY(model.addFiles({QStringLiteral("/s/e.wav")}));
        QCOMPARE(fileBytes(data.soundsFile()),
                 listFileBytes(pathsOf(letters(QStringLiteral("b d c e")))));
    }
};

// Runs the tests without a GUI application, since no widget is shown.
QTEST_GUILESS_MAIN(TestSoundPlayLists)
#include "tst_SoundPlayLists.moc"
