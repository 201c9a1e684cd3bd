// The Pictures page driven as the user drives it: clicks, keys, drops through the models, the
// questions answered, and the play list file checked after each step.
#include "AsNobody.h"
#include "PicturesFixture.h"
#include "decoding/LoadResult.h"
#include "dialog/FolderFileModel.h"
#include "dialog/PageListView.h"
#include "dialog/PictureLabel.h"
#include "display/ImageView.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <unistd.h>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Clicks the middle of the row's visual rectangle on the viewport, which is where the view takes
// mouse input; the row must lie inside the viewport for the click to reach it.
void clickRow(QAbstractItemView* view, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, rect.center());
}

/// Selects `rows` of the play list as Ctrl+clicks do, the last one current.
void selectRows(PicturesPage& page, const QList<int>& rows) {
    // Uses the selection model directly, with no mouse events, so the page sees only selection and
    // current-index changes.
    auto* selection = page.lstImageNames()->selectionModel();
    selection->clearSelection();
    for (const int row : rows) {
        // Select adds each row without clearing the others and makes it current; for {0, 2}, rows
        // 0 and 2 end selected with row 2 current.
        selection->setCurrentIndex(page.playList()->index(row), QItemSelectionModel::Select);
    }
}

/// Drops `data` on a widget the way the platform delivers a drop.
bool dropOn(QWidget* target, const QMimeData& data) {
    // No drag move event is sent between enter and drop, so the target must accept on the enter
    // alone.
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A widget that refuses the enter would not get the drop, so none is sent and the drop counts
    // as refused.
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

} // namespace

// Each test builds a shown page over a play list it chooses and checks the page's widgets, the
// reported load errors and messages, and the play list file.
class PicturesPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<DataFolder> m_data;
    // Paths of a red, a green and a blue picture, in name order, so index 1 is pic0002.png.
    QStringList m_three; ///< three pictures of the "Summer" album

    /// A page over a play list of `paths`, shown.
    std::unique_ptr<PageUnderTest> pageWith(const QStringList& paths) {
        // The play list file is written before the page is built, so the page reads these entries
        // at its load; showing it makes the visibility checks meaningful.
        m_data->writePlayList(paths);
        auto page = std::make_unique<PageUnderTest>(*m_data);
        page->page.show();
        return page;
    }

private Q_SLOTS:
    // Runs before each test function, so each test starts from a new data folder: album Autumn
    // with one picture, and Summer with three pictures and readme.txt.
    void init() {
        m_data = std::make_unique<DataFolder>();
        m_three = {m_data->picture(QStringLiteral("albums/Summer/pic0001.png"), Qt::red),
                   m_data->picture(QStringLiteral("albums/Summer/pic0002.png"), Qt::green),
                   m_data->picture(QStringLiteral("albums/Summer/pic0003.png"), Qt::blue)};
        m_data->picture(QStringLiteral("albums/Autumn/leaf.png"));
        m_data->textFile(QStringLiteral("albums/Summer/readme.txt"));
    }

    // ---- the load ----

    void loadListsAlbumsAndPreviewsTheFirstEntry() {
        // The play list is in the reverse of the album order, so the preview of pic0002.png shows
        // that the first play list entry is taken.
        auto p = pageWith({m_three[1], m_three[0]});
        QCOMPARE(p->page.lstAlbums()->count(), 2);
        // Albums come in name order, Autumn before Summer, and the first one is chosen at load, so
        // the file list shows Autumn's one file.
        QCOMPARE(p->page.lstAlbums()->item(0)->text(), QStringLiteral("Autumn"));
        QCOMPARE(p->page.albumFiles()->folder(), m_data->file(QStringLiteral("albums/Autumn")));
        QCOMPARE(p->page.albumFiles()->rowCount(), 1);
        QVERIFY(p->page.filAlbum()->isVisible());
        QCOMPARE(p->names(), QStringList({"pic0002.png", "pic0001.png"}));
        QCOMPARE(p->page.imgPlayOrder()->ImageFile(), m_three[1]);
        // The second view is polled, unlike the first, which is checked at once.
        QTRY_COMPARE(p->page.imgPlayOrder1()->ImageFile(), m_three[1]);
        QVERIFY(p->page.imgPlayOrder()->isVisible() && p->page.imgPlayOrder1()->isVisible());
        QCOMPARE(p->page.title(), QStringLiteral("Pictures [pic0002.png]"));
        QVERIFY(p->page.lstImageNames()->selectionModel()->isRowSelected(0, {}));
        QVERIFY(p->messages.shown.isEmpty());
    }

    void loadWithoutAlbumsOrPlayList() {
        QVERIFY(QDir(m_data->file(QStringLiteral("albums"))).removeRecursively());
        auto p = pageWith({});
        QCOMPARE(p->page.lstAlbums()->count(), 0);
        QVERIFY(p->page.filAlbum()->isHidden());
        QCOMPARE(p->page.title(), QStringLiteral("Pictures"));
        QVERIFY(p->page.imgPlayOrder()->isHidden() && p->page.imgPlayOrder1()->isHidden());
    }

    // A folder of photos elsewhere becomes an album without a copy: the album list shows it
    // chosen, with its files, and adding it again makes no second album.
    void aFolderElsewhereBecomesAnAlbum() {
        QTemporaryDir elsewhere;
        const QString holiday = elsewhere.filePath(QStringLiteral("Holiday 2026"));
        QVERIFY(QDir().mkpath(holiday));
        QImage photo(32, 24, QImage::Format_RGB32);
        photo.fill(Qt::yellow);
        QVERIFY(photo.save(holiday + QStringLiteral("/beach.png")));
        auto p = pageWith({});
        p->folderToChoose = holiday;
        // The second click must find the link made by the first: the count stays at 3 (Autumn,
        // Summer, Holiday 2026) and the same album is chosen.
        for (int time = 0; time < 2; ++time) {
            QTest::mouseClick(p->page.cmdAddAlbum(), Qt::LeftButton);
            QCOMPARE(p->page.lstAlbums()->count(), 3);
            QCOMPARE(p->page.lstAlbums()->currentItem()->text(), QStringLiteral("Holiday 2026"));
            QCOMPARE(p->page.albumFiles()->rowCount(), 1);
            QCOMPARE(p->page.albumFiles()->fileName(0), QStringLiteral("beach.png"));
        }
        // The album is a link in the albums folder, not a copy of the photos.
        QVERIFY(QFileInfo(m_data->file(QStringLiteral("albums/Holiday 2026"))).isSymLink());
        QVERIFY(p->messages.shown.isEmpty());
    }

    // The first album comes in the same way: the file list shows once there is one.
    void theFirstAlbumShowsItsFiles() {
        // With no albums folder at all, the file list starts hidden and must show after the first
        // album is added.
        QVERIFY(QDir(m_data->file(QStringLiteral("albums"))).removeRecursively());
        auto p = pageWith({});
        QVERIFY(p->page.filAlbum()->isHidden());
        QTemporaryDir elsewhere;
        QImage photo(32, 24, QImage::Format_RGB32);
        photo.fill(Qt::yellow);
        QVERIFY(photo.save(elsewhere.filePath(QStringLiteral("a.png"))));
        p->folderToChoose = elsewhere.path();
        QTest::mouseClick(p->page.cmdAddAlbum(), Qt::LeftButton);
        QCOMPARE(p->page.lstAlbums()->count(), 1);
        QVERIFY(p->page.filAlbum()->isVisible());
        QCOMPARE(p->page.albumFiles()->rowCount(), 1);
    }

    // A folder that cannot be an album is refused with a word, and the albums stay as they are;
    // choosing none does nothing at all.
    void aFolderThatCannotBeAnAlbumIsRefused() {
        auto p = pageWith({});
        // The data folder holds the albums folder, so the link is refused and one message is
        // shown.
        p->folderToChoose = m_data->path(); // it holds the albums folder
        QTest::mouseClick(p->page.cmdAddAlbum(), Qt::LeftButton);
        QCOMPARE(p->messages.shown.size(), 1);
        QCOMPARE(p->messages.shown[0].title, QStringLiteral("VANTREL CONFIRMATION"));
        QVERIFY(
            p->messages.shown[0].text.startsWith(QStringLiteral("The folder ") + m_data->path()));
        // An empty path stands for a cancelled folder choice: no message is added and the two
        // albums stay.
        p->folderToChoose.clear();
        QTest::mouseClick(p->page.cmdAddAlbum(), Qt::LeftButton);
        QCOMPARE(p->messages.shown.size(), 1);
        QCOMPARE(p->page.lstAlbums()->count(), 2);
    }

    // The two buttons share the heading's row with it and cover neither it nor the list.
    void albumButtonsLeaveTheHeadingAndTheListInSight() {
        auto p = pageWith({});
        const QList<QLabel*> labels = p->page.findChildren<QLabel*>();
        // The heading is found by its text; the check fails if no label has it.
        const auto heading = std::find_if(labels.begin(), labels.end(), [](const QLabel* l) {
            return l->text() == QStringLiteral("Album(s)");
        });
        QVERIFY(heading != labels.end());
        const QRect list = p->page.lstAlbums()->geometry();
        for (const QToolButton* button : {p->page.cmdAddAlbum(), p->page.cmdOpenAlbums()}) {
            const QRect at(button->mapTo(&p->page, QPoint(0, 0)), button->size());
            QVERIFY(!at.intersects(
                QRect((*heading)->mapTo(&p->page, QPoint(0, 0)), (*heading)->sizeHint())));
            QVERIFY(!at.intersects(list));
            QVERIFY(at.right() <= list.right());
            QVERIFY(button->width() >= button->sizeHint().width()); // the whole text shows
        }
        QVERIFY(!p->page.cmdAddAlbum()->geometry().intersects(p->page.cmdOpenAlbums()->geometry()));
    }

    void openAlbumsOpensTheAlbumsFolder() {
        // The albums folder is removed first, so the click must make it before it is opened.
        QVERIFY(QDir(m_data->file(QStringLiteral("albums"))).removeRecursively());
        auto p = pageWith({});
        QTest::mouseClick(p->page.cmdOpenAlbums(), Qt::LeftButton);
        QCOMPARE(p->foldersOpened, QStringList{m_data->file(QStringLiteral("albums"))});
        QVERIFY(QFileInfo(p->foldersOpened[0]).isDir()); // made for the user to fill
    }

    // Every file of the album is offered; one that is no picture says so when clicked.
    void albumFilesShowEveryFileOfTheClickedAlbum() {
        auto p = pageWith({});
        // Row 1 is Summer.
        p->page.lstAlbums()->setCurrentRow(1);
        QCOMPARE(p->page.albumFiles()->folder(), m_data->file(QStringLiteral("albums/Summer")));
        // Four rows in name order: the three pictures and readme.txt, as every file is listed,
        // pictures or not.
        QCOMPARE(p->page.albumFiles()->rowCount(), 4);
        QCOMPARE(p->page.albumFiles()->fileName(2), QStringLiteral("pic0003.png"));
        QCOMPARE(p->page.albumFiles()->fileName(3), QStringLiteral("readme.txt"));
        clickRow(p->page.filAlbum(), 3);
        QCOMPARE(p->loadErrors.size(), 1);
        QVERIFY(p->loadErrors[0].code < 0);
        QCOMPARE(p->loadErrors[0].path, m_data->file(QStringLiteral("albums/Summer/readme.txt")));
        // A file that fails to load is not added to the play list.
        QVERIFY(p->paths().isEmpty());
    }

    void albumDeletedWhileTheDialogIsOpen() {
        auto p = pageWith({});
        p->page.lstAlbums()->setCurrentRow(1);
        p->page.filAlbum()->setCurrentIndex(p->page.albumFiles()->index(0));
        // The folder goes after its files were listed, so the rows still name files that no longer
        // exist.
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
        QCOMPARE(p->page.albumFiles()->rowCount(), 0);
        QVERIFY(p->paths().isEmpty());
        QCOMPARE(m_data->playListBytes(), QByteArray());
    }

    // ---- album file clicks ----

    void albumFileClickPreviewsWithoutAdding() {
        auto p = pageWith({});
        p->page.lstAlbums()->setCurrentRow(1);
        // Row 2 is pic0003.png.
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
        // The preview and caption keep pic0003.png from before the Ctrl+clicks.
        QCOMPARE(p->page.imgPlayOrder()->ImageFile(), m_three[2]);
        QCOMPARE(p->page.title(), QStringLiteral("Pictures [pic0003.png]"));
    }

    void albumFileThatFailsKeepsThumbnailAndCaption() {
        auto p = pageWith({});
        p->page.lstAlbums()->setCurrentRow(1);
        clickRow(p->page.filAlbum(), 0);
        // Made after the album was listed; choosing Autumn and then Summer again reads it in, and
        // "zz" sorts it after readme.txt, at row 4.
        const QString broken = m_data->textFile(QStringLiteral("albums/Summer/zz broken.jpg"));
        p->page.lstAlbums()->setCurrentRow(0);
        p->page.lstAlbums()->setCurrentRow(1);
        clickRow(p->page.filAlbum(), 4); // after readme.txt
        QCOMPARE(p->loadErrors.size(), 1);
        QVERIFY(p->loadErrors[0].code < 0);
        QCOMPARE(p->loadErrors[0].path, broken);
        // Thumbnail and caption keep pic0001.png, the last picture that loaded.
        QTRY_COMPARE(p->page.imgPlayOrder1()->ImageFile(), m_three[0]);
        QCOMPARE(p->page.title(), QStringLiteral("Pictures [pic0001.png]"));
    }

    // ---- play list clicks ----

    void clickPreviewsAndTheSameEntryLoadsNothingAgain() {
        auto p = pageWith({m_three[0], m_three[1]});
        clickRow(p->page.lstImageNames(), 1);
        QCOMPARE(p->page.imgPlayOrder()->ImageFile(), m_three[1]);
        QCOMPARE(p->page.title(), QStringLiteral("Pictures [pic0002.png]"));
        // The clicked row becomes the play list's position.
        QCOMPARE(p->page.playList()->list().paths.position, 1);
        // Were it loaded again, the missing file would be taken off the list.
        QVERIFY(QFile::remove(m_three[1]));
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
        // Shift+click from the current row 0 selects rows 0 to 2, so the preview stays on
        // pic0001.png from the load.
        clickRow(p->page.lstImageNames(), 2, Qt::ShiftModifier);
        QCOMPARE(p->page.imgPlayOrder()->ImageFile(), m_three[0]);
        QCOMPARE(p->page.title(), QStringLiteral("Pictures [pic0001.png]"));
    }

    // Three ways an entry fails, each with the code the load must report; a folder counts as a
    // read error.
    void entriesThatCannotLoadAreTakenOff_data() {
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
        // Only the vanished case removes the file, after the page has loaded with it in the list.
        if (code == loadresult::FileNotFound) {
            QVERIFY(QFile::remove(path));
        }
        // Row 1 is the bad entry between two good pictures.
        clickRow(p->page.lstImageNames(), 1);
        QCOMPARE(p->paths(), QStringList({m_three[0], m_three[2]}));
        QCOMPARE(p->names(), QStringList({"pic0001.png", "pic0003.png"}));
        QCOMPARE(m_data->playListLines(), p->paths());
        QCOMPARE(p->loadErrors.size(), 1);
        QCOMPARE(p->loadErrors[0].code, code);
        QCOMPARE(p->loadErrors[0].path, path);
        QCOMPARE(p->page.title(), QStringLiteral("Pictures [pic0001.png]"));
        QTRY_COMPARE(p->page.imgPlayOrder1()->ImageFile(), m_three[0]);
        // No busy cursor is left set after the failure.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // ---- the play list panel's changes, as the preview sees them ----

    void aDropLeavesThePreviewAlone() {
        auto p = pageWith({m_three[0], m_three[1]});
        clickRow(p->page.lstImageNames(), 1);
        const QString caption = p->page.title();
        // Dropped on the viewport, pic0003.png is appended, while row 1 stays current and alone
        // selected and the preview is untouched.
        QVERIFY(dropOn(p->page.lstImageNames()->viewport(), *filesDrop({m_three[2]})));
        QCOMPARE(p->paths(), m_three);
        QCOMPARE(p->page.lstImageNames()->currentIndex().row(), 1);
        QCOMPARE(p->page.lstImageNames()->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(p->page.imgPlayOrder()->ImageFile(), m_three[1]);
        QCOMPARE(p->page.title(), caption);
        // Drops on the wallpaper caption do nothing.
        QVERIFY(!dropOn(p->page.image1(), *filesDrop({m_three[2]})));
        QCOMPARE(p->paths(), m_three);
    }

    void aMovedEntryIsPreviewed() {
        auto p = pageWith(m_three);
        clickRow(p->page.lstImageNames(), 1);
        // The down arrow moves the selected row 1 to row 2, and the preview follows the moved
        // entry.
        QTest::mouseClick(p->page.panel()->downArrow(), Qt::LeftButton);
        QCOMPARE(p->names(), QStringList({"pic0001.png", "pic0003.png", "pic0002.png"}));
        QCOMPARE(p->page.imgPlayOrder()->ImageFile(), m_three[1]);
        QCOMPARE(p->page.title(), QStringLiteral("Pictures [pic0002.png]"));
        QVERIFY(p->messages.shown.isEmpty());
    }

    void removalHidesThePreviewAndKeepsTheCaption() {
        auto p = pageWith(m_three);
        // Rows 0 and 2 are selected, with row 2 current.
        selectRows(p->page, {0, 2});
        // Yes answers the removal question, so the Delete key goes through.
        p->messages.answer = Answer::Yes;
        QTest::keyClick(p->page.lstImageNames(), Qt::Key_Delete);
        QCOMPARE(p->names(), QStringList{QStringLiteral("pic0002.png")});
        QVERIFY(p->page.imgPlayOrder()->isHidden() && p->page.imgPlayOrder1()->isHidden());
        // The preview hides, but the caption still names pic0001.png.
        QCOMPARE(p->page.title(), QStringLiteral("Pictures [pic0001.png]"));
        // Nothing selected now: the trash removes nothing, and the preview stays as it is.
        clickRow(p->page.lstImageNames(), 0);
        p->page.lstImageNames()->clearSelection();
        // The trash takes the drop but removes nothing with no selection, and the preview stays
        // visible.
        QVERIFY(dropOn(p->page.imgTrash(), *filesDrop({m_three[1]})));
        QVERIFY(p->page.imgPlayOrder()->isVisible());
    }

    // ---- wallpaper ----

    void thumbnailClickExportsTheLastGoodPicture() {
        // A single blue picture, so the exported image can be told apart by its colour.
        auto p = pageWith({m_three[2]});
        QTest::mouseClick(p->page.imgPlayOrder1(), Qt::LeftButton);
        QCOMPARE(p->wallpapers.size(), 1);
        const QImage& picture = p->wallpapers[0];
        QVERIFY(!picture.isNull());
        // The blue middle pixel shows that the exported image is that picture.
        QCOMPARE(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(Qt::blue));
        QTest::mouseClick(p->page.image1(), Qt::LeftButton); // the caption does nothing
        QCOMPARE(p->wallpapers.size(), 1);
    }

    // ---- a data folder that cannot be written ----

    void anEntryThatCannotLoadGoesQuietlyFromAReadOnlyFolder() {
        // Root ignores file permissions, so the read-only folder would not hold; this test
        // function is handed by name to runAsNobody instead.
        if (::geteuid() == 0) {
            runAsNobody(QStringLiteral("anEntryThatCannotLoadGoesQuietlyFromAReadOnlyFolder"));
            return;
        }
        auto p = pageWith(m_three);
        const QByteArray before = m_data->playListBytes();
        // Read and execute only: the play list file in the data folder cannot be rewritten.
        QVERIFY(QFile::setPermissions(m_data->path(), QFile::ReadOwner | QFile::ExeOwner));
        // Gives write permission back however the test ends, so the temporary folder can be
        // removed.
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(m_data->path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        // Taken off the list, and the click ends without a message, not even the load failure.
        QVERIFY(QFile::remove(m_three[2]));
        clickRow(p->page.lstImageNames(), 2);
        QCOMPARE(p->paths(), QStringList({m_three[0], m_three[1]}));
        QVERIFY(p->loadErrors.isEmpty());
        QVERIFY(p->messages.shown.isEmpty());
        QVERIFY(!QGuiApplication::overrideCursor());
        // The play list file keeps its bytes, though the entry went off the shown list.
        QCOMPARE(m_data->playListBytes(), before);
    }
};

// QTEST_MAIN builds a QApplication, which the page's widgets need.
QTEST_MAIN(PicturesPageTest)
#include "tst_PicturesPage.moc"
