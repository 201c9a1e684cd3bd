// Drops delivered to the shown page on a real X server, as the platform delivers them: enter,
// move and drop events on the play list's viewport and on the trash.
#include "PicturesFixture.h"
#include "dialog/FolderFileModel.h"
#include "dialog/PageListView.h"
#include "dialog/PictureLabel.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QListWidget>
#include <QTest>

using namespace vantrel;
using namespace vantrel::test;

namespace {

/// Enter, move and drop at the middle of `target`; returns whether the drop was taken.
bool deliverDrop(QWidget* target, const QMimeData& data) {
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    if (!move.isAccepted()) {
        return false;
    }
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

} // namespace

class PicturesDropX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dropsFromAFolderWindowAndTheAlbumThenToTheTrash() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        DataFolder data;
        const QString first = data.picture(QStringLiteral("albums/Summer/pic0001.png"), Qt::red);
        const QString second = data.picture(QStringLiteral("albums/Summer/pic0002.png"));
        const QString own = data.picture(QStringLiteral("elsewhere/my own ✓.png"), Qt::yellow);
        data.writePlayList({first});
        PageUnderTest p(data);
        p.page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p.page));
        QWidget* list = p.page.lstImageNames()->viewport();

        // From a folder window of the desktop: its list of files.
        QVERIFY(deliverDrop(list, *filesDrop({own, second})));
        QCOMPARE(p.paths(), QStringList({first, own, second}));
        QCOMPARE(p.names().at(1), QStringLiteral("my own ✓.png"));
        QCOMPARE(data.playListLines(), p.paths());

        // From the album file list: what its drag carries.
        p.page.filAlbum()->selectionModel()->select(p.page.albumFiles()->index(0),
                                                    QItemSelectionModel::Select);
        std::unique_ptr<QMimeData> album(
            p.page.albumFiles()->mimeData(p.page.filAlbum()->selectionModel()->selectedRows()));
        QVERIFY(deliverDrop(list, *album));
        QCOMPARE(p.paths(), QStringList({first, own, second, first}));
        QCOMPARE(data.playListLines(), p.paths());

        // The play list's own selection onto the trash.
        p.page.lstImageNames()->selectionModel()->select(p.page.playList()->index(1),
                                                         QItemSelectionModel::ClearAndSelect);
        std::unique_ptr<QMimeData> entries(
            p.page.playList()->mimeData(p.page.lstImageNames()->selectionModel()->selectedRows()));
        QVERIFY(deliverDrop(list, *entries) == false); // carries no files: not for the list
        QVERIFY(deliverDrop(p.page.imgTrash(), *entries));
        QCOMPARE(p.paths(), QStringList({first, second, first}));
        QCOMPARE(data.playListLines(), p.paths());
        QVERIFY(p.messages.shown.isEmpty());
    }
};

QTEST_MAIN(PicturesDropX11Test)
#include "tst_PicturesDropX11.moc"
