// The Pictures page driven as the user drives it: clicks, keys, drops through the models, the
// questions answered, and the play list file checked after each step.
#include "PicturesFixture.h"
#include "display/ImageView.h"
#include "display/LoadResult.h"
#include "settings/AlbumFileModel.h"
#include "settings/PicturesWidgets.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QProcess>
#include <QTest>
#include <unistd.h>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Clicks the centre of the row's visual rectangle on the viewport, where item views receive mouse
// events; the modifiers let Ctrl and Shift clicks extend the selection. The row must be laid out,
// so the page has to be shown first.
void clickRow(QAbstractItemView* view, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, rect.center());
}

/// Selects `rows` of the play list as Ctrl+clicks do, the last one current.
void selectRows(PicturesPage& page, const QList<int>& rows) {
    // Working through the selection model avoids mouse events and the previews a click would
    // start. clearSelection makes the given rows the whole selection, and Select keeps earlier
    // rows while moving the current index; an empty list leaves nothing selected but the current
    // index untouched.
    auto* selection = page.lstImageNames()->selectionModel();
    selection->clearSelection();
    for (const int row : rows) {
        selection->setCurrentIndex(page.playList()->index(row), QItemSelectionModel::Select);
    }
}

/// Drops `data` on a widget the way the platform delivers a drop.
bool dropOn(QWidget* target, const QMimeData& data) {
    // Drag-enter is sent first, mirroring the platform, which delivers a drop only after the enter
    // was accepted; a target that refuses the enter returns false with no drop sent.
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// Maps paths to the names the play list shows, using GetFileName so the expectations split paths
// exactly as the page does.
QStringList namesOf(const QStringList& paths) {
    QStringList names;
    for (const QString& p : paths) {
        names.append(GetFileName(p));
    }
    return names;
}

} // namespace

// init() runs before every test and builds a fresh DataFolder holding the Summer album's three
// pictures, one Autumn picture and a text file, so no test sees another's files or play list.
class PicturesPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DataFolder> m_data;
    QStringList m_three; ///< three pictures of the "Summer" album

    /// A page over a play list of `paths`, shown.
    std::unique_ptr<PageUnderTest> pageWith(const QStringList& paths) {
        // The play list is written before the page is built, so the page loads it on construction;
        // show() lays out the views, which clickRow needs.
        m_data->writePlayList(paths);
        auto page = std::make_unique<PageUnderTest>(*m_data);
        page->page.show();
        return page;
    }

private Q_SLOTS:
    void init() {
        m_data = std::make_unique<DataFolder>();
        // The three colours differ so a wallpaper export can be checked by a single pixel; the
        // Autumn picture makes a second album, and readme.txt is a non-picture the album files
        // must leave out.
        m_three = {m_data->picture(QStringLiteral("albums/Summer/pic0001.png"), Qt::red),
                   m_data->picture(QStringLiteral("albums/Summer/pic0002.png"), Qt::green),
                   m_data->picture(QStringLiteral("albums/Summer/pic0003.png"), Qt::blue)};
        m_data->picture(QStringLiteral("albums/Autumn/leaf.png"));
        m_data->textFile(QStringLiteral("albums/Summer/readme.txt"));
    }

    // ---- the load ----

    void loadListsAlbumsAndPreviewsTheFirstEntry() {
        auto p = pageWith({m_three[1], m_three[0]});
        // Albums come sorted, Autumn before Summer, and the first is chosen at load, so the album
        // files list Autumn's single picture.
        QCOMPARE(p->page.lstAlbums()->count(), 2);
        QCOMPARE(p->page.lstAlbums()->item(0)->text(), QStringLiteral("Autumn"));
        QCOMPARE(p->page.albumFiles()->folder(), m_data->file(QStringLiteral("albums/Autumn")));
        QCOMPARE(p->page.albumFiles()->rowCount(), 1);
        QVERIFY(p->page.filAlbum()->isVisible());
        QCOMPARE(p->names(), QStringList({"pic0002.png", "pic0001.png"}));
        // The large preview shows the first play list entry at once, while the thumbnail
        // imgPlayOrder1 may update later, hence QTRY_COMPARE.
        QCOMPARE(p->page.imgPlayOrder()->ImageFile(), m_three[1]);
        QTRY_COMPARE(p->page.imgPlayOrder1()->ImageFile(), m_three[1]);
        QVERIFY(p->page.imgPlayOrder()->isVisible() && p->page.imgPlayOrder1()->isVisible());
        QCOMPARE(p->page.title(), QStringLiteral("Pictures [pic0002.png]"));
        QVERIFY(p->page.lstImageNames()->selectionModel()->isRowSelected(0, {}));
        QVERIFY(p->messages.shown.isEmpty());
    }

    void loadWithoutAlbumsOrPlayList() {
        // With no albums folder and an empty play list, the album file view and both previews stay
        // hidden and the title carries no bracketed name.
        QVERIFY(QDir(m_data->file(QStringLiteral("albums"))).removeRecursively());
        auto p = pageWith({});
        QCOMPARE(p->page.lstAlbums()->count(), 0);
        QVERIFY(p->page.filAlbum()->isHidden());
        QCOMPARE(p->page.title(), QStringLiteral("Pictures"));
        QVERIFY(p->page.imgPlayOrder()->isHidden() && p->page.imgPlayOrder1()->isHidden());
    }

    void albumFilesShowOnlyPicturesOfTheClickedAlbum() {
        auto p = pageWith({});
        // Row 1 is Summer in the sorted album list.
        p->page.lstAlbums()->setCurrentRow(1);
        QCOMPARE(p->page.albumFiles()->folder(), m_data->file(QStringLiteral("albums/Summer")));
        QCOMPARE(p->page.albumFiles()->rowCount(), 3); // readme.txt is not a picture
        QCOMPARE(p->page.albumFiles()->fileName(2), QStringLiteral("pic0003.png"));
    }

    void albumDeletedWhileTheDialogIsOpen() {
        auto p = pageWith({});
        p->page.lstAlbums()->setCurrentRow(1);
        // Makes pic0001 the album view's current row before the folder is removed.
        p->page.filAlbum()->setCurrentIndex(p->page.albumFiles()->index(0));
        QVERIFY(QDir(m_data->file(QStringLiteral("albums/Summer"))).removeRecursively());
        // A file of the list that has gone since: the load failure names it.
        clickRow(p->page.filAlbum(), 1);
        QCOMPARE(p->loadErrors.size(), 1);
        QCOMPARE(p->loadErrors[0].code, loadresult::FileNotFound);
        QCOMPARE(p->loadErrors[0].path, m_three[1]);
        QCOMPARE(p->page.title(), QStringLiteral("Pictures"));
        // Choosing the album again shows it empty.
        p->page.lstAlbums()->setCurrentRow(0);
        p->page.lstAlbums()->setCurrentRow(1);
        // Reselecting rescans the removed folder and finds no rows; the play list, empty from the
        // start, stays empty both in memory and in its file.
        QCOMPARE(p->page.albumFiles()->rowCount(), 0);
        QVERIFY(p->paths().isEmpty());
        QCOMPARE(m_data->playListBytes(), QByteArray());
    }

    // ---- album file clicks ----

    void albumFileClickPreviewsWithoutAdding() {
        auto p = pageWith({});
        p->page.lstAlbums()->setCurrentRow(1);
        // Row 2 is pic0003: the preview and the title follow it while paths() stays empty.
        clickRow(p->page.filAlbum(), 2);
        QCOMPARE(p->page.imgPlayOrder()->ImageFile(), m_three[2]);
        QTRY_COMPARE(p->page.imgPlayOrder1()->ImageFile(), m_three[2]);
        QVERIFY(p->page.imgPlayOrder()->isVisible());
        QCOMPARE(p->page.title(), QStringLiteral("Pictures [pic0003.png]"));
        QVERIFY(p->paths().isEmpty());
        // The keys move the preview as clicks do.
        QTest::keyClick(p->page.filAlbum(), Qt::Key_Up);
        QCOMPARE(p->page.imgPlayOrder()->ImageFile(), m_three[1]);
        QTest::keyClick(p->page.filAlbum(), Qt::Key_Down);
        QCOMPARE(p->page.title(), QStringLiteral("Pictures [pic0003.png]"));
        // With three selected, a click previews nothing.
        clickRow(p->page.filAlbum(), 0, Qt::ControlModifier);
        clickRow(p->page.filAlbum(), 1, Qt::ControlModifier);
        QCOMPARE(p->page.CountSelectedFiles(), 2);
        QCOMPARE(p->page.imgPlayOrder()->ImageFile(), m_three[2]);
        QCOMPARE(p->page.title(), QStringLiteral("Pictures [pic0003.png]"));
    }

    void albumFileThatFailsKeepsThumbnailAndCaption() {
        auto p = pageWith({});
        p->page.lstAlbums()->setCurrentRow(1);
        clickRow(p->page.filAlbum(), 0);
        // A text file with a picture's extension, written after the first preview; its name sorts
        // after the pic files, so it becomes row 3 once the album is chosen again.
        const QString broken = m_data->textFile(QStringLiteral("albums/Summer/zz broken.jpg"));
        // Switching to the other album and back rescans Summer so the new file appears in the
        // model.
        p->page.lstAlbums()->setCurrentRow(0);
        p->page.lstAlbums()->setCurrentRow(1);
        clickRow(p->page.filAlbum(), 3);
        QCOMPARE(p->loadErrors.size(), 1);
        // A file that fails to decode gives a negative code, and the thumbnail and title keep the
        // last picture that did load, pic0001.
        QVERIFY(p->loadErrors[0].code < 0);
        QCOMPARE(p->loadErrors[0].path, broken);
        QTRY_COMPARE(p->page.imgPlayOrder1()->ImageFile(), m_three[0]);
        QCOMPARE(p->page.title(), QStringLiteral("Pictures [pic0001.png]"));
    }

    // ---- drops on the play list ----

    void drops_data() {
        // Paths begin with @, which drops() replaces with the data folder path; adds is what
        // dropMimeData must return. Every row that carries files is accepted and appended as
        // given, folders, non-pictures and duplicates included, while the text-only drop is
        // refused.
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("adds");
        const QString dir = QDir::tempPath();
        QTest::newRow("a folder") << QStringList{QStringLiteral("@albums/Summer")} << true;
        QTest::newRow("not a picture")
            << QStringList{QStringLiteral("@albums/Summer/readme.txt")} << true;
        QTest::newRow("the same file twice")
            << QStringList{QStringLiteral("@albums/Summer/pic0001.png"),
                           QStringLiteral("@albums/Summer/pic0001.png")}
            << true;
        QTest::newRow("spaces and non-ASCII")
            << QStringList{QStringLiteral("@my photos/été à la mer.png"),
                           QStringLiteral("@my photos/日本 写真.png")}
            << true;
        QTest::newRow("five from a folder window, in their order")
            << QStringList{QStringLiteral("@f/e.png"), QStringLiteral("@f/a.png"),
                           QStringLiteral("@f/d.png"), QStringLiteral("@f/b.png"),
                           QStringLiteral("@f/c.png")}
            << true;
        QTest::newRow("no files at all") << QStringList{} << false;
    }
    void drops() {
        QFETCH(QStringList, files);
        QFETCH(bool, adds);
        // Replaces the leading @ with the data folder path and creates any missing file as a
        // picture, so every dropped path exists; the folder and the readme already do.
        for (QString& f : files) {
            f.replace(0, 1, m_data->path() + u'/');
            if (!QFileInfo::exists(f)) {
                QVERIFY(!m_data->picture(f.mid(m_data->path().size() + 1)).isEmpty());
            }
        }
        auto p = pageWith({m_three[0], m_three[1]});
        // Row 1 is made current and previewed so the test can check that the drop leaves it alone.
        clickRow(p->page.lstImageNames(), 1);
        const QString shown = p->page.imgPlayOrder()->ImageFile();
        const QString caption = p->page.title();
        auto data = filesDrop(files);
        // With no files, some text is added so the MIME data is not empty yet holds no file URLs.
        if (files.isEmpty()) {
            data->setText(QStringLiteral("just text"));
        }
        // Row and column -1 mean a drop on the list as a whole rather than on an item.
        QCOMPARE(p->page.playList()->dropMimeData(data.get(), Qt::CopyAction, -1, -1, {}), adds);
        // Dropped paths are appended after the two loaded entries in drop order, and the play list
        // file holds the same lines.
        const QStringList expected = QStringList{m_three[0], m_three[1]} + files;
        QCOMPARE(p->paths(), expected);
        QCOMPARE(p->names(), namesOf(expected));
        QCOMPARE(m_data->playListLines(), expected);
        // The drop leaves the selection, the current entry and the preview alone.
        QCOMPARE(p->page.lstImageNames()->currentIndex().row(), 1);
        QCOMPARE(p->page.lstImageNames()->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(p->page.imgPlayOrder()->ImageFile(), shown);
        QCOMPARE(p->page.title(), caption);
        QVERIFY(p->messages.shown.isEmpty());
    }

    void albumSelectionDragsAsFiles() {
        auto p = pageWith({m_three[2]});
        p->page.lstAlbums()->setCurrentRow(1);
        auto* albums = p->page.filAlbum();
        // Row 1 is clicked first and row 0 added with Ctrl, yet the paths must arrive as pic0001
        // then pic0002, after the existing pic0003.
        clickRow(albums, 1);
        clickRow(albums, 0, Qt::ControlModifier);
        // What the view would put in the drag: its selected files, in list order.
        std::unique_ptr<QMimeData> drag(
            p->page.albumFiles()->mimeData(albums->selectionModel()->selectedRows()));
        QVERIFY(p->page.playList()->dropMimeData(drag.get(), Qt::CopyAction, -1, -1, {}));
        QCOMPARE(p->paths(), QStringList({m_three[2], m_three[0], m_three[1]}));
        QCOMPARE(m_data->playListLines(), p->paths());
    }

    void aThousandFilesAtOnce() {
        auto p = pageWith({m_three[0]});
        QStringList files;
        for (int i = 0; i < 1000; ++i) {
            // Four-digit zero-padded numbers name the files photo 0000 through photo 0999.
            files.append(
                m_data->file(QStringLiteral("many/photo %1.jpg").arg(i, 4, 10, QLatin1Char('0'))));
        }
        auto data = filesDrop(files);
        // Dropped through the viewport's drag events rather than the model, as a real drag
        // arrives.
        QVERIFY(dropOn(p->page.lstImageNames()->viewport(), *data));
        QCOMPARE(p->paths().size(), 1001);
        QCOMPARE(p->paths().mid(1), files);
        QCOMPARE(p->names().last(), QStringLiteral("photo 0999.jpg"));
        QCOMPARE(m_data->playListLines(), p->paths());
        // Dropped onto an entry now, a file still goes to the end.
        QWidget* viewport = p->page.lstImageNames()->viewport();
        // Asserts that the viewport's centre is now over an entry, so the second drop targets an
        // item rather than empty space.
        QVERIFY(p->page.lstImageNames()->indexAt(viewport->rect().center()).isValid());
        QVERIFY(dropOn(viewport, *filesDrop({m_three[2]})));
        QCOMPARE(p->paths().size(), 1002);
        QCOMPARE(p->paths().last(), m_three[2]);
        QCOMPARE(m_data->playListLines(), p->paths());
    }

    void dropPastTheLimitKeepsWhatFitAndWritesNothing() {
        QStringList full{m_three[0]}; // the load previews it, so it must load
        // Starting at 1, with one entry already present, gives kMaxPlayListEntries - 1 entries,
        // one short of the limit.
        for (int i = 1; i < kMaxPlayListEntries - 1; ++i) {
            full.append(QStringLiteral("/p/%1.jpg").arg(i));
        }
        m_data->writePlayList(full);
        const QByteArray before = m_data->playListBytes();
        // Built without show(), since nothing is clicked in this test.
        PageUnderTest p(*m_data);
        auto data = filesDrop({QStringLiteral("/fits.jpg"), QStringLiteral("/over.jpg")});
        // The drop still reports success: /fits.jpg takes the last free slot and /over.jpg is
        // discarded, leaving exactly kMaxPlayListEntries entries.
        QVERIFY(p.page.playList()->dropMimeData(data.get(), Qt::CopyAction, -1, -1, {}));
        QCOMPARE(p.paths().size(), kMaxPlayListEntries);
        QCOMPARE(p.paths().last(), QStringLiteral("/fits.jpg"));
        // At the limit the file keeps its old bytes, and no message is shown.
        QCOMPARE(m_data->playListBytes(), before);
        QVERIFY(p.messages.shown.isEmpty());
    }

    void dropsOnTheArrowsAndCaptionDoNothing() {
        auto p = pageWith({m_three[0]});
        auto data = filesDrop({m_three[1]});
        // The up and down arrows and the caption image1 must refuse the drag-enter, so dropOn
        // returns false; the casts give the initializer list a single element type.
        for (QWidget* target :
             {static_cast<QWidget*>(p->page.imgUp()), static_cast<QWidget*>(p->page.imgDown()),
              static_cast<QWidget*>(p->page.image1())}) {
            QVERIFY(!dropOn(target, *data));
        }
        QCOMPARE(p->paths(), QStringList{m_three[0]});
    }

    // ---- play list clicks ----

    void clickPreviewsAndTheSameEntryLoadsNothingAgain() {
        auto p = pageWith({m_three[0], m_three[1]});
        clickRow(p->page.lstImageNames(), 1);
        QCOMPARE(p->page.imgPlayOrder()->ImageFile(), m_three[1]);
        QCOMPARE(p->page.title(), QStringLiteral("Pictures [pic0002.png]"));
        // lists().paths.position follows the current entry.
        QCOMPARE(p->page.playList()->lists().paths.position, 1);
        // Were it loaded again, the missing file would be taken off the list.
        QVERIFY(QFile::remove(m_three[1]));
        // A second click on the current row must not reload it: the removed file stays listed, no
        // error is recorded, and the thumbnail keeps showing it.
        clickRow(p->page.lstImageNames(), 1);
        QCOMPARE(p->paths().size(), 2);
        QVERIFY(p->loadErrors.isEmpty());
        QTRY_COMPARE(p->page.imgPlayOrder1()->ImageFile(), m_three[1]);
        // The keys move the preview as clicks do.
        QTest::keyClick(p->page.lstImageNames(), Qt::Key_Up);
        QCOMPARE(p->page.imgPlayOrder()->ImageFile(), m_three[0]);
    }

    void clickOnSeveralSelectedPreviewsNothing() {
        auto p = pageWith({m_three[0], m_three[1], m_three[2]});
        // A Shift-click from row 0 to row 2 selects three entries, so the preview stays on the
        // first entry.
        clickRow(p->page.lstImageNames(), 2, Qt::ShiftModifier);
        QCOMPARE(p->page.imgPlayOrder()->ImageFile(), m_three[0]);
        QCOMPARE(p->page.title(), QStringLiteral("Pictures [pic0001.png]"));
    }

    void entriesThatCannotLoadAreTakenOff_data() {
        // Each row names a play list entry that cannot load, together with the code expected: a
        // removed picture, a text file or a folder.
        QTest::addColumn<QString>("bad");
        QTest::addColumn<qint16>("code");
        QTest::newRow("vanished") << QStringLiteral("albums/Summer/pic0002.png")
                                  << loadresult::FileNotFound;
        QTest::newRow("a text file")
            << QStringLiteral("albums/Summer/readme.txt") << loadresult::UnknownType;
        QTest::newRow("a folder") << QStringLiteral("albums/Autumn") << loadresult::ReadError;
    }
    void entriesThatCannotLoadAreTakenOff() {
        QFETCH(QString, bad);
        QFETCH(qint16, code);
        const QString path = m_data->file(bad);
        auto p = pageWith({m_three[0], path, m_three[2]});
        // Only the vanished case deletes its file, after the page has already listed it.
        if (code == loadresult::FileNotFound) {
            QVERIFY(QFile::remove(path));
        }
        // Clicking the bad row 1 takes it off the list and the file, records one error, and falls
        // back to pic0001 for title and thumbnail; no override cursor may be left behind.
        clickRow(p->page.lstImageNames(), 1);
        QCOMPARE(p->paths(), QStringList({m_three[0], m_three[2]}));
        QCOMPARE(p->names(), QStringList({"pic0001.png", "pic0003.png"}));
        QCOMPARE(m_data->playListLines(), p->paths());
        QCOMPARE(p->loadErrors.size(), 1);
        QCOMPARE(p->loadErrors[0].code, code);
        QCOMPARE(p->loadErrors[0].path, path);
        QCOMPARE(p->page.title(), QStringLiteral("Pictures [pic0001.png]"));
        QTRY_COMPARE(p->page.imgPlayOrder1()->ImageFile(), m_three[0]);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // ---- moves ----

    void moves_data() {
        // Each row holds the arrow used, the row made current, the resulting order as indices into
        // m_three, and the row that ends up current.
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("row");
        QTest::addColumn<QList<int>>("order");
        QTest::addColumn<int>("current");
        QTest::newRow("up the middle") << true << 1 << QList<int>{1, 0, 2} << 0;
        QTest::newRow("down the middle") << false << 1 << QList<int>{0, 2, 1} << 2;
        // At either end the move changes nothing, so the order and the file stay as they were.
        QTest::newRow("up the first") << true << 0 << QList<int>{0, 1, 2} << 0;
        QTest::newRow("down the last") << false << 2 << QList<int>{0, 1, 2} << 2;
    }
    void moves() {
        QFETCH(bool, up);
        QFETCH(int, row);
        QFETCH(QList<int>, order);
        QFETCH(int, current);
        auto p = pageWith(m_three);
        clickRow(p->page.lstImageNames(), row);
        const QByteArray before = m_data->playListBytes();
        // The arrows are picture labels that react to a mouse click.
        QTest::mouseClick(up ? p->page.imgUp() : p->page.imgDown(), Qt::LeftButton);
        QStringList expected;
        for (const int i : order) {
            expected.append(m_three[i]);
        }
        QCOMPARE(p->paths(), expected);
        QCOMPARE(p->names(), namesOf(expected));
        QCOMPARE(p->page.lstImageNames()->currentIndex().row(), current);
        QCOMPARE(p->page.playList()->lists().paths.position, current);
        QCOMPARE(p->page.imgPlayOrder()->ImageFile(), expected[current]);
        // An unchanged order must leave the file byte for byte as before, meaning nothing was
        // written; otherwise the file must list the new order.
        if (order == QList<int>{0, 1, 2}) {
            QCOMPARE(m_data->playListBytes(), before); // nothing moved, nothing written
        } else {
            QCOMPARE(m_data->playListLines(), expected);
        }
        QVERIFY(p->messages.shown.isEmpty());
    }

    void movesWithSeveralSelectedOnlyTell() {
        auto p = pageWith(m_three);
        // With rows 0 and 2 selected both arrows refuse, each click showing MoveOnlyOnePicture
        // once for two messages in all, and nothing moves.
        selectRows(p->page, {0, 2});
        for (PictureLabel* arrow : {p->page.imgUp(), p->page.imgDown()}) {
            QTest::mouseClick(arrow, Qt::LeftButton);
        }
        QCOMPARE(p->messages.shown.size(), 2);
        for (const MessageBox& box : p->messages.shown) {
            QCOMPARE(box, message(MessageId::MoveOnlyOnePicture));
        }
        QCOMPARE(p->paths(), m_three);
        QCOMPARE(m_data->playListLines(), m_three);
    }

    void movesOnAnEmptyListDoNothing() {
        // Both arrows return silently on an empty list.
        auto p = pageWith({});
        QTest::mouseClick(p->page.imgUp(), Qt::LeftButton);
        QTest::mouseClick(p->page.imgDown(), Qt::LeftButton);
        QVERIFY(p->paths().isEmpty());
        QVERIFY(p->messages.shown.isEmpty());
    }

    // ---- removal ----

    void deleteKeyAsks_data() {
        // Each row holds the rows selected, the answer given to the question, and the rows left;
        // Delete asks even with nothing selected, and Yes then removes nothing.
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QList<int>>("left");
        QTest::newRow("yes, two of three") << QList<int>{0, 2} << int(Answer::Yes) << QList<int>{1};
        QTest::newRow("no") << QList<int>{0, 2} << int(Answer::No) << QList<int>{0, 1, 2};
        QTest::newRow("yes, nothing selected")
            << QList<int>{} << int(Answer::Yes) << QList<int>{0, 1, 2};
        QTest::newRow("yes, all") << QList<int>{0, 1, 2} << int(Answer::Yes) << QList<int>{};
    }
    void deleteKeyAsks() {
        QFETCH(QList<int>, selected);
        QFETCH(int, answer);
        QFETCH(QList<int>, left);
        auto p = pageWith(m_three);
        selectRows(p->page, selected);
        // selectRows with no rows leaves the current index in place; clear() removes the current
        // index too, so nothing at all is selected.
        if (selected.isEmpty()) {
            p->page.lstImageNames()->selectionModel()->clear();
        }
        // Sets the reply that the captured question returns.
        p->messages.answer = Answer(answer);
        const QByteArray before = m_data->playListBytes();
        QTest::keyClick(p->page.lstImageNames(), Qt::Key_Delete);
        QCOMPARE(p->messages.shown.size(), 1);
        QCOMPARE(p->messages.shown[0], message(MessageId::RemoveImages));
        QStringList expected;
        for (const int i : left) {
            expected.append(m_three[i]);
        }
        QCOMPARE(p->paths(), expected);
        QCOMPARE(p->names(), namesOf(expected));
        // Only a real removal writes the file: an emptied list leaves it empty, and otherwise it
        // holds the rows left. With nothing removed the bytes are unchanged.
        const bool removed = expected.size() < 3;
        if (removed) {
            QCOMPARE(m_data->playListBytes().isEmpty(), expected.isEmpty());
            QCOMPARE(m_data->playListLines(), expected);
        } else {
            QCOMPARE(m_data->playListBytes(), before);
        }
        // After a removal both previews are hidden, while the title keeps pic0001 in every row.
        QCOMPARE(p->page.imgPlayOrder()->isVisible(), !removed);
        QCOMPARE(p->page.imgPlayOrder1()->isVisible(), !removed);
        QCOMPARE(p->page.title(), QStringLiteral("Pictures [pic0001.png]"));
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void removingManyScatteredEntriesKeepsTheRestInOrder() {
        QStringList many;
        // 200 paths under the data folder; the first is replaced by a real picture because the
        // load previews entry 0.
        for (int i = 0; i < 200; ++i) {
            many.append(m_data->file(QStringLiteral("p%1.png").arg(i)));
        }
        many[0] = m_three[0];
        auto p = pageWith(many);
        QItemSelection everyThird;
        QStringList left;
        for (int row = 0; row < many.size(); ++row) {
            // Selects rows 1, 4, 7, up to 199, which is 67 scattered rows, and leaves 133 in their
            // original order.
            if (row % 3 == 1) {
                everyThird.select(p->page.playList()->index(row), p->page.playList()->index(row));
            } else {
                left.append(many[row]);
            }
        }
        // One ClearAndSelect replaces the loaded selection with the scattered set; the question
        // that Delete asks is answered so that they are removed.
        p->page.lstImageNames()->selectionModel()->select(everyThird,
                                                          QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(p->page.lstImageNames(), Qt::Key_Delete);
        QCOMPARE(p->paths(), left);
        QCOMPARE(p->names(), namesOf(left));
        QCOMPARE(m_data->playListLines(), left);
        QCOMPARE(p->page.lstImageNames()->model()->rowCount(), left.size());
    }

    void otherKeysDoNothing() {
        auto p = pageWith(m_three);
        // A letter and Backspace must neither remove entries, move the current row from 0, nor ask
        // anything.
        QTest::keyClicks(p->page.lstImageNames(), QStringLiteral("p"));
        QTest::keyClick(p->page.lstImageNames(), Qt::Key_Backspace);
        QCOMPARE(p->paths(), m_three);
        QCOMPARE(p->page.lstImageNames()->currentIndex().row(), 0);
        QVERIFY(p->messages.shown.isEmpty());
    }

    void trashTakesTheSelectionWithoutAsking() {
        auto p = pageWith(m_three);
        // Rows 1 and 2 are dragged from the play list onto the trash picture, which removes them
        // without asking and hides the preview.
        selectRows(p->page, {1, 2});
        std::unique_ptr<QMimeData> drag(p->page.playList()->mimeData(
            p->page.lstImageNames()->selectionModel()->selectedRows()));
        QVERIFY(dropOn(p->page.imgTrash(), *drag));
        QCOMPARE(p->paths(), QStringList{m_three[0]});
        QCOMPARE(m_data->playListLines(), QStringList{m_three[0]});
        QVERIFY(p->page.imgPlayOrder()->isHidden());
        QVERIFY(p->messages.shown.isEmpty());
        // Anything dropped there removes the selection, which is now empty: nothing happens.
        QVERIFY(dropOn(p->page.imgTrash(), *filesDrop({m_three[1]})));
        QCOMPARE(p->paths(), QStringList{m_three[0]});
        // The play list's own entries dropped on it carry no files and add nothing.
        selectRows(p->page, {0});
        std::unique_ptr<QMimeData> self(p->page.playList()->mimeData(
            p->page.lstImageNames()->selectionModel()->selectedRows()));
        // The play list's own MIME data dropped back on the list is refused.
        QVERIFY(!p->page.playList()->dropMimeData(self.get(), Qt::CopyAction, -1, -1, {}));
        QCOMPARE(p->paths(), QStringList{m_three[0]});
    }

    // ---- wallpaper ----

    void thumbnailClickExportsTheLastGoodPicture() {
        auto p = pageWith({m_three[2]});
        // A click on the thumbnail hands the picture to the wallpaper export once, and its centre
        // pixel is pic0003's blue; a later click on the caption records nothing more.
        QTest::mouseClick(p->page.imgPlayOrder1(), Qt::LeftButton);
        QCOMPARE(p->wallpapers.size(), 1);
        const QImage& picture = p->wallpapers[0];
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(Qt::blue));
        QTest::mouseClick(p->page.image1(), Qt::LeftButton); // the caption does nothing
        QCOMPARE(p->wallpapers.size(), 1);
    }

    // ---- a data folder that cannot be written ----

    void readOnlyDataFolder() {
        // As root the permission change would not stop writes, so the test reruns itself as a
        // child process under the unprivileged ids in runAsNobody and returns; the child carries
        // out the checks.
        if (::geteuid() == 0) {
            runAsNobody(QStringLiteral("readOnlyDataFolder"));
            return;
        }
        auto p = pageWith({m_three[0], m_three[1], m_three[2]});
        const QByteArray before = m_data->playListBytes();
        // Owner read and execute only, so files in the folder can be read but none created or
        // replaced; the scope guard restores write access even if a check returns early.
        QVERIFY(QFile::setPermissions(m_data->path(), QFile::ReadOwner | QFile::ExeOwner));
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(m_data->path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        // A drop stays in the lists; the file waits for the next change it can take.
        auto data = filesDrop({m_three[0]});
        QVERIFY(p->page.playList()->dropMimeData(data.get(), Qt::CopyAction, -1, -1, {}));
        // Four entries now, with pic0001 twice.
        QCOMPARE(p->paths().size(), 4);
        // Moving up carries on quietly.
        clickRow(p->page.lstImageNames(), 1);
        // Row 1, pic0002, moves to the top with no message although the write fails.
        QTest::mouseClick(p->page.imgUp(), Qt::LeftButton);
        QCOMPARE(p->paths()[0], m_three[1]);
        // Removal: gone from the lists, the pointer is back, no word.
        QTest::keyClick(p->page.lstImageNames(), Qt::Key_Delete);
        QCOMPARE(p->paths().size(), 3);
        QVERIFY(!QGuiApplication::overrideCursor());
        // An entry that cannot load is taken off, and the click ends without a message.
        QVERIFY(QFile::remove(m_data->file(QStringLiteral("albums/Summer/pic0003.png"))));
        // Row 1 is now pic0003, whose file was just removed: it is taken off, yet loadErrors stays
        // empty, and the only message so far is the removal question.
        clickRow(p->page.lstImageNames(), 1);
        QCOMPARE(p->paths(), QStringList({m_three[0], m_three[0]}));
        QVERIFY(p->loadErrors.isEmpty());
        QCOMPARE(p->messages.shown.size(), 1); // the question before the removal
        // Moving down has its own report, which ends the program.
        clickRow(p->page.lstImageNames(), 0);
        // moveDown is called directly with row 0 current; reportOf returns the report captured
        // through messages, which must begin with the Img Down module line.
        const QString report = reportOf(p->messages, [&] { p->page.moveDown(); });
        QVERIFY2(report.startsWith(QStringLiteral("Error occured in module: Img Down\r\n")),
                 qPrintable(report));
        // None of the changes since the permission change reached the file.
        QCOMPARE(m_data->playListBytes(), before);
    }

private:
    static void runAsNobody(const QString& testFunction) {
        // Root writes into read-only folders: the check runs as an unprivileged user.
        const QStringList asNobody{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                   QStringLiteral("--clear-groups")};
        // A first setpriv run of test -x checks that the unprivileged user can execute this
        // binary; any non-zero result, including a missing setpriv, skips the test.
        if (QProcess::execute(QStringLiteral("setpriv"),
                              asNobody + QStringList{QStringLiteral("test"), QStringLiteral("-x"),
                                                     QCoreApplication::applicationFilePath()}) !=
            0) {
            QSKIP("no unprivileged user can reach this test program");
        }
        QProcess child;
        // TMPDIR and HOME point to /tmp so paths derived from them are writable by the
        // unprivileged user, and the parent's XDG_RUNTIME_DIR, which belongs to another user, is
        // removed.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
        env.insert(QStringLiteral("HOME"), QStringLiteral("/tmp"));
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        child.setProcessEnvironment(env);
        // Merged channels put the child's whole output into the failure message below.
        child.setProcessChannelMode(QProcess::MergedChannels);
        // The child runs only testFunction; its effective uid is no longer 0, so it takes the
        // normal path.
        child.start(QStringLiteral("setpriv"),
                    asNobody + QStringList{QCoreApplication::applicationFilePath(), testFunction});
        // Allows up to 60 seconds; a timeout, a crash or a non-zero exit fails here.
        QVERIFY(child.waitForFinished(60000));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 child.readAll().constData());
    }
};

// QTEST_MAIN creates the application and runs init() before each private slot.
QTEST_MAIN(PicturesPageTest)
#include "tst_PicturesPage.moc"
