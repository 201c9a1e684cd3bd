// The play list panel of both list pages, driven as the user drives it: clicks, keys, drops on
// the list and the trash, the questions answered, and the list file checked after each step.
// Every case runs for the picture list and the sound list.
#include "AsNobody.h"
#include "SoundTestFiles.h"
#include "TestSupport.h"
#include "dialog/FolderFileModel.h"
#include "dialog/PageListView.h"
#include "dialog/PictureLabel.h"
#include "dialog/PlayListConfigs.h"
#include "dialog/PlayListPanel.h"
#include "widgets/Twips.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <unistd.h>

using namespace vantrel;
using namespace vantrel::test;

// Lets Answer be a column type in the data tables, which QTest::addColumn and QFETCH need; the
// macro must stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(vantrel::Answer)

namespace {

// Only the exact tag "pictures" picks the picture list; any other string, a mistyped one included,
// gives the sound list's configuration.
PlayListPanelConfig configOf(const QString& kind) {
    return playListPanelConfig(kind == QLatin1String("pictures") ? PlayListKind::Pictures
                                                                 : PlayListKind::Sounds);
}

/// Entries named by letters, as paths in one folder: "a c" is /m/a.wav and /m/c.wav.
QStringList pathsOf(const QString& letters) {
    // Splitting with SkipEmptyParts makes an empty string give an empty list, so a "left" of "" in
    // the removal table means every entry went.
    QStringList paths;
    for (const QString& letter : letters.split(u' ', Qt::SkipEmptyParts)) {
        paths.append(QStringLiteral("/m/") + letter + QStringLiteral(".wav"));
    }
    return paths;
}

// Clicks the middle of the row's rectangle on the viewport, the widget an item view takes its
// mouse events on; the row has to be laid out and on screen for the point to land on it.
void clickRow(QAbstractItemView* view, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QRect place = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, place.center());
}

/// Drops `data` on a widget the way the platform delivers a drop, from a drag that offers to
/// copy or move: the drop reaches the widget only when it took the drag as it entered.
bool dropOn(QWidget* target, const QMimeData& data, Qt::DropAction* done = nullptr) {
    // The centre of the target is used for both events, so a drop on the list viewport lands
    // wherever the rows happen to lie.
    const QPoint at = target->rect().center();
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    // A refused enter returns false before any drop is sent, so a widget that turns a drag away
    // never sees the drop, as a real drag would behave.
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(QPointF(at), offered, &data, Qt::LeftButton, Qt::NoModifier);
    // The drop proposes a move, so a target that settles for a copy shows it in the action it
    // leaves behind, which the trash test checks.
    drop.setDropAction(Qt::MoveAction);
    QApplication::sendEvent(target, &drop);
    // The action is reported only when the caller asks for it; most cases check just acceptance.
    if (done) {
        *done = drop.dropAction();
    }
    return drop.isAccepted();
}

/// A page of the dialog's size holding the panel of one kind over `data`, loaded as the dialog
/// loads it, and shown.
struct PanelUnderTest {
    // The page gets its size before the panel is made in it, and loading goes folders, then play
    // list, then finishing, in that order.
    PanelUnderTest(const QString& kind, const DataFolder& data) : config(configOf(kind)) {
        // Twips are 1/1440 inch, so at 96 dpi, with 15 twips a pixel, this is 8130 / 15 = 542 by
        // 5600 / 15, about 373, pixels.
        page.setGeometry(twipsRect(page, 0, 0, 8130, 5600));
        panel = new PlayListPanel(config, data.path(), &page);
        panel->loadFolders();
        panel->loadPlayList();
        panel->finishLoad();
        page.show();
    }

    // Reads the entries the model holds in memory, not the list file; the file is checked apart
    // through fileBytes.
    QStringList paths() const { return panel->playList()->list().paths.entries; }
    QStringList shownNames() const {
        QStringList names;
        // Reads each row's display text, the names the user sees, which the tests compare against
        // namesOf the expected paths.
        for (int row = 0; row < view()->model()->rowCount(); ++row) {
            names.append(view()->model()->index(row, 0).data().toString());
        }
        return names;
    }
    PageListView* view() const { return panel->playListView(); }
    void selectRows(const QList<int>& rows) const {
        // Clears first, then Control-clicks each row in the given order, so the last row listed
        // ends up the current one; an empty list leaves nothing selected.
        view()->clearSelection();
        for (const int row : rows) {
            clickRow(view(), row, Qt::ControlModifier);
        }
    }

    // Declared first, so it is constructed before the page and destroyed after it.
    RecordingMessages messages;
    PlayListPanelConfig config;
    QWidget page;
    // The panel is a child of the page, so destroying the page deletes it.
    PlayListPanel* panel = nullptr;
};

} // namespace

// Each case runs once per kind; the kind comes from the data tag, so rows must be tagged with the
// kind before any comma.
class TestPlayListPanel : public QObject {
    Q_OBJECT

    std::unique_ptr<DataFolder> m_data;
    // For a tag such as "sounds, up the first" this holds "sounds", set in init before the test
    // body runs.
    QString m_kind;

    /// The panel over a list file of `paths`.
    std::unique_ptr<PanelUnderTest> open(const QStringList& paths) {
        // The list file is written before the panel is built, so the panel loads these paths the
        // way the dialog would.
        m_data->make(configOf(m_kind).list.fileName, listFileBytes(paths));
        return std::make_unique<PanelUnderTest>(m_kind, *m_data);
    }
    QString listFile() const { return m_data->path() + u'/' + configOf(m_kind).list.fileName; }
    /// Writes the list file by hand: a rewrite would show.
    void markListFile() const { m_data->make(configOf(m_kind).list.fileName, "unchanged"); }
    // Cases that behave differently for the two lists branch on this.
    bool isPictures() const { return m_kind == QLatin1String("pictures"); }

    // Two rows whose tags are just the kind, for cases that need nothing else.
    static void addKinds() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("pictures") << "pictures";
        QTest::newRow("sounds") << "sounds";
    }

private Q_SLOTS:
    // A fresh data folder for every row, so no file left by one row reaches the next.
    void init() {
        m_data = std::make_unique<DataFolder>();
        // Without a data tag the kind of the previous row stays in place.
        if (QTest::currentDataTag()) {
            m_kind = QString::fromLatin1(QTest::currentDataTag()).section(u',', 0, 0);
        }
    }
    // Dropping the folder object ends the row's data folder before the next row's init makes a new
    // one.
    void cleanup() { m_data.reset(); }

    // ---- moves ----

    void moves_data() {
        // Rows are Control-clicked in this order, so the last one listed is the current entry the
        // arrow works on.
        QTest::addColumn<QList<int>>("selected"); // the last one clicked is current
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("after"); // empty: nothing moved, file untouched
        QTest::addColumn<bool>("warned");
        for (const char* kind : {"pictures", "sounds"}) {
            // Up on row 2 of "a b c" swaps c with b, giving "a c b".
            QTest::addRow("%s, up", kind) << QList<int>{2} << true << "a c b" << false;
            QTest::addRow("%s, down", kind) << QList<int>{0} << false << "b a c" << false;
            // Up from the first and down from the last leave the list alone, and the file keeps
            // the marker text.
            QTest::addRow("%s, up the first", kind) << QList<int>{0} << true << "" << false;
            QTest::addRow("%s, down the last", kind) << QList<int>{2} << false << "" << false;
            // With two rows selected the panel refuses to move and shows one message, the same
            // message id for both kinds.
            QTest::addRow("%s, up, two selected", kind) << QList<int>{0, 2} << true << "" << true;
            QTest::addRow("%s, down, two selected", kind)
                << QList<int>{0, 1} << false << "" << true;
        }
    }
    // Every move starts from "a b c" with the list file replaced by a marker, so any rewrite shows
    // as changed bytes.
    void moves() {
        QFETCH(QList<int>, selected);
        QFETCH(bool, up);
        QFETCH(QString, after);
        QFETCH(bool, warned);
        const QStringList all = pathsOf(QStringLiteral("a b c"));
        auto p = open(all);
        // Marked after opening, so the bytes checked later come only from writes made after the
        // load.
        markListFile();
        p->selectRows(selected);
        // The spy starts after the selection clicks, so only announcements caused by the arrow are
        // counted.
        QSignalSpy chosen(p->panel, &PlayListPanel::playListChosen);
        QTest::mouseClick(up ? p->panel->upArrow() : p->panel->downArrow(), Qt::LeftButton);
        // Exactly one message when warned, and none in every other row.
        QCOMPARE(p->messages.shown.size(), warned ? 1 : 0);
        if (warned) {
            QCOMPARE(p->messages.shown[0], message(MessageId::MoveOnlyOnePicture));
        }
        // Nothing moved: memory unchanged, marker still in the file, no announcement.
        if (after.isEmpty()) {
            QCOMPARE(p->paths(), all);
            QCOMPARE(fileBytes(listFile()), QByteArray("unchanged"));
            QVERIFY(chosen.isEmpty());
            return;
        }
        // A real move: memory, the shown names and the file all hold the new order.
        const QStringList expected = pathsOf(after);
        QCOMPARE(p->paths(), expected);
        QCOMPARE(p->shownNames(), namesOf(expected));
        QCOMPARE(fileBytes(listFile()), listFileBytes(expected));
        // The moved entry stays the current and selected one, and the page hears of it.
        const qsizetype moved = expected.indexOf(all[selected[0]]);
        // For "up" with row 2 selected, all[2] is c, which sits at index 1 of "a c b", so row 1
        // must be current and the list's position 1.
        QCOMPARE(p->panel->currentRow(), moved);
        QCOMPARE(p->panel->playList()->list().paths.position, moved);
        QVERIFY(p->view()->selectionModel()->isRowSelected(int(moved), {}));
        QVERIFY(!chosen.isEmpty());
        // The last announcement carries the moved entry's new row.
        QCOMPARE(chosen.last().at(0).value<qsizetype>(), moved);
    }

    void movesWorkOnTheCurrentEntryUnselected_data() { addKinds(); }
    // The arrows act on the current entry even when nothing is selected.
    void movesWorkOnTheCurrentEntryUnselected() {
        auto p = open(pathsOf(QStringLiteral("a b")));
        clickRow(p->view(), 1);
        clickRow(p->view(), 1, Qt::ControlModifier); // unselects; stays current
        // The Control-click leaves row 1 current but unselected; up still moves b above a, giving
        // "b a".
        QVERIFY(p->view()->selectionModel()->selectedRows().isEmpty());
        QTest::mouseClick(p->panel->upArrow(), Qt::LeftButton);
        QCOMPARE(p->paths(), pathsOf(QStringLiteral("b a")));
    }

    void anEmptyListDoesNothing_data() { addKinds(); }
    // With no entries the arrows do nothing, and the trash still accepts a drop though it has
    // nothing to remove.
    void anEmptyListDoesNothing() {
        auto p = open({});
        for (PictureLabel* arrow : {p->panel->upArrow(), p->panel->downArrow()}) {
            QTest::mouseClick(arrow, Qt::LeftButton);
        }
        QVERIFY(dropOn(p->panel->trash(), *filesDrop({QStringLiteral("/m/x.wav")})));
        QVERIFY(p->paths().isEmpty());
        QVERIFY(p->messages.shown.isEmpty());
        // The file still holds what open wrote for the empty list, and no question was asked.
        QCOMPARE(fileBytes(listFile()), QByteArray());
    }

    void dropsOnTheArrowsDoNothing_data() { addKinds(); }
    // The arrows turn the drag away as it enters, so no drop reaches them and the list keeps its
    // one entry.
    void dropsOnTheArrowsDoNothing() {
        auto p = open(pathsOf(QStringLiteral("a")));
        for (PictureLabel* arrow : {p->panel->upArrow(), p->panel->downArrow()}) {
            QVERIFY(!dropOn(arrow, *filesDrop({QStringLiteral("/m/b.wav")})));
        }
        QCOMPARE(p->paths(), pathsOf(QStringLiteral("a")));
    }

    // ---- removal ----

    void deleteKeyAsks_data() {
        // Rows are selected in this order; the answer is what the recorded question returns.
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<QString>("left");
        for (const char* kind : {"pictures", "sounds"}) {
            // Selecting rows 0, 3 and 2 of "a b c d" removes a, d and c, leaving b.
            QTest::addRow("%s, yes, three of four", kind)
                << QList<int>{0, 3, 2} << Answer::Yes << "b";
            QTest::addRow("%s, no", kind) << QList<int>{0, 3, 2} << Answer::No << "a b c d";
            // The question is still asked with nothing selected, but even a yes removes nothing.
            QTest::addRow("%s, yes, nothing selected", kind)
                << QList<int>{} << Answer::Yes << "a b c d";
            QTest::addRow("%s, yes, all", kind) << QList<int>{0, 1, 2, 3} << Answer::Yes << "";
        }
    }
    // Pressing Delete on the list view always asks the removal question first, whatever is
    // selected.
    void deleteKeyAsks() {
        QFETCH(QList<int>, selected);
        QFETCH(Answer, answer);
        QFETCH(QString, left);
        auto p = open(pathsOf(QStringLiteral("a b c d")));
        markListFile();
        p->selectRows(selected);
        QSignalSpy removed(p->panel, &PlayListPanel::entriesRemoved);
        QSignalSpy chosen(p->panel, &PlayListPanel::playListChosen);
        // Set before the key press, since the recorded question returns this answer as soon as it
        // is shown.
        p->messages.answer = answer;
        QTest::keyClick(p->view(), Qt::Key_Delete);
        // The question appears exactly once in every row, even when the answer is no or nothing is
        // selected.
        QCOMPARE(p->messages.shown, QList<MessageBox>{message(p->config.removeQuestion)});
        const QStringList expected = pathsOf(left);
        QCOMPARE(p->paths(), expected);
        QCOMPARE(p->shownNames(), namesOf(expected));
        // Fewer than four entries left means something went; only then is the file rewritten and
        // entriesRemoved emitted, once.
        const bool gone = expected.size() < 4;
        QCOMPARE(fileBytes(listFile()), gone ? listFileBytes(expected) : QByteArray("unchanged"));
        QCOMPARE(removed.size(), gone ? 1 : 0);
        // Removal shifts the current row, yet no announcement of a choice follows.
        QVERIFY(chosen.isEmpty()); // what becomes current as entries go was not chosen
        // After removal the list's position follows the view's current row.
        QCOMPARE(p->panel->playList()->list().paths.position, p->panel->currentRow());
        // No override cursor is left in place once removal ends.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void trashTakesTheSelectionWithoutAsking_data() { addKinds(); }
    // The selection travels as the list model's own drag data, which carries no file paths.
    void trashTakesTheSelectionWithoutAsking() {
        auto p = open(pathsOf(QStringLiteral("a b c")));
        p->selectRows({0, 2});
        // mimeData returns a new object that the caller owns, hence the unique_ptr.
        std::unique_ptr<QMimeData> dragged(
            p->panel->playList()->mimeData(p->view()->selectionModel()->selectedRows()));
        QVERIFY(!dropOn(p->view()->viewport(), *dragged)); // carries no files: not for the list
        Qt::DropAction done = Qt::IgnoreAction;
        // The trash takes the same data and removes rows 0 and 2, leaving b, with no question
        // shown.
        QVERIFY(dropOn(p->panel->trash(), *dragged, &done));
        QCOMPARE(done, Qt::CopyAction); // never a move: the source keeps what it dragged
        QVERIFY(p->messages.shown.isEmpty());
        QCOMPARE(p->paths(), pathsOf(QStringLiteral("b")));
        QCOMPARE(fileBytes(listFile()), listFileBytes(pathsOf(QStringLiteral("b"))));
        // Anything dropped there removes the selection, whatever it carries.
        p->selectRows({0});
        // Plain text with no paths at all still makes the trash remove the current selection, here
        // b, the last entry.
        QMimeData whatever;
        whatever.setText(QStringLiteral("anything at all"));
        QVERIFY(dropOn(p->panel->trash(), whatever));
        QVERIFY(p->paths().isEmpty());
        // No override cursor remains after the trash removal.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // ---- drops on the list ----

    void aThousandFilesComeAndGo_data() { addKinds(); }
    // A drop of a thousand files is appended after the existing entry, in drop order, and the list
    // file is rewritten to match.
    void aThousandFilesComeAndGo() {
        auto p = open(pathsOf(QStringLiteral("a")));
        QStringList files;
        for (int i = 0; i < 1000; ++i) {
            // The number is padded to four digits, so i = 7 gives "photo 0007.jpg" and the last is
            // "photo 0999.jpg".
            files.append(QStringLiteral("/many/photo %1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        }
        QVERIFY(dropOn(p->view()->viewport(), *filesDrop(files)));
        QCOMPARE(p->paths(), pathsOf(QStringLiteral("a")) + files);
        QCOMPARE(p->shownNames().last(), QStringLiteral("photo 0999.jpg"));
        QCOMPARE(fileBytes(listFile()), listFileBytes(p->paths()));
        // Dropped onto an entry now, a file still goes to the end.
        QVERIFY(p->view()->indexAt(p->view()->viewport()->rect().center()).isValid());
        QVERIFY(dropOn(p->view()->viewport(), *filesDrop({QStringLiteral("/m/z.wav")})));
        QCOMPARE(p->paths().last(), QStringLiteral("/m/z.wav"));
        // Every other entry selected, and gone in one go.
        QItemSelection everyOther;
        QStringList left;
        // After the z drop the list has 1002 rows, a, 1000 photos and z; the 501 odd rows are
        // selected and the 501 even ones kept.
        for (int row = 0; row < p->paths().size(); ++row) {
            if (row % 2 == 1) {
                const QModelIndex index = p->panel->playList()->index(row);
                everyOther.select(index, index);
            } else {
                left.append(p->paths()[row]);
            }
        }
        // ClearAndSelect replaces whatever was selected before with the odd rows alone.
        p->view()->selectionModel()->select(everyOther, QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(p->view(), Qt::Key_Delete);
        QCOMPARE(p->paths(), left);
        QCOMPARE(p->shownNames(), namesOf(left));
        // The view's row count must shrink with the model after one removal of 501 rows.
        QCOMPARE(p->view()->model()->rowCount(), left.size());
        QCOMPARE(fileBytes(listFile()), listFileBytes(left));
    }

    void oddNamesSurviveTheListFile_data() { addKinds(); }
    void oddNamesSurviveTheListFile() {
        // The first and last paths are the same, so a duplicate is kept, in drop order.
        const QStringList fine{QStringLiteral("/home/u/My Music/Wind – Böe.wav"),
                               QStringLiteral("/home/u/音楽/鐘 の 音.mid"),
                               QStringLiteral("/home/u/été à la mer.png"),
                               QStringLiteral("/home/u/My Music/Wind – Böe.wav")};
        // Paths holding a line feed or a carriage return would split a line of the list file.
        const QStringList broken{QStringLiteral("/home/u/two\nlines.wav"),
                                 QStringLiteral("/home/u/carriage\rreturn.png")};
        {
            auto p = open({});
            // The broken paths are mixed in among the good ones; only the good ones join, in their
            // order.
            QVERIFY(dropOn(p->view()->viewport(),
                           *filesDrop({fine[0], broken[0], fine[1], fine[2], broken[1], fine[3]})));
            QCOMPARE(p->paths(), fine);
            // A drop made only of broken paths is refused outright.
            QVERIFY(!dropOn(p->view()->viewport(), *filesDrop(broken)));
        }
        // The inner block destroyed the first panel; a new one over the same folder reads the list
        // back from the file.
        PanelUnderTest reopened(m_kind, *m_data); // the next time the dialog opens
        QCOMPARE(reopened.paths(), fine);
        QCOMPARE(reopened.shownNames(), namesOf(fine));
    }

    // ---- a data folder that cannot be written ----

    void aReadOnlyDataFolder_data() { addKinds(); }
    // The list keeps working in memory while its folder cannot be written, and the file stays as
    // it was before.
    void aReadOnlyDataFolder() {
        // Root can write a read-only folder, so as root the case is handed to runAsNobody with its
        // function and row, and this run stops.
        if (::geteuid() == 0) {
            runAsNobody(QStringLiteral("aReadOnlyDataFolder:") +
                        QString::fromLatin1(QTest::currentDataTag()));
            return;
        }
        auto p = open(pathsOf(QStringLiteral("a b c")));
        // The bytes written by open, before the folder became read-only.
        const QByteArray before = fileBytes(listFile());
        ReadOnlyFolder readOnly(m_data->path());
        // If the folder could still be written, the case would not test what it claims, so it
        // fails here.
        QVERIFY(readOnly.effective());
        // Every report raised inside the block is collected; the drop, the move and the removal
        // must raise none.
        const QString report = reportOf(p->messages, [&] {
            // A drop stays in the list; the file waits for the next change it can take.
            QVERIFY(dropOn(p->view()->viewport(), *filesDrop(pathsOf(QStringLiteral("d")))));
            // Moving up carries on quietly.
            clickRow(p->view(), 1);
            // After d is dropped the list is "a b c d"; b at row 1 moves up, giving "b a c d" with
            // b selected, and the removal takes b.
            QTest::mouseClick(p->panel->upArrow(), Qt::LeftButton);
            // Removal: gone from the list, the pointer back, no word but the question.
            p->messages.answer = Answer::Yes;
            QTest::keyClick(p->view(), Qt::Key_Delete);
        });
        QVERIFY2(report.isEmpty(), qPrintable(report));
        // What is left in memory is "a c d", though none of it reached the file.
        QCOMPARE(p->paths(), pathsOf(QStringLiteral("a c d")));
        QVERIFY(!QGuiApplication::overrideCursor());
        // The removal question is the only message shown.
        QCOMPARE(p->messages.shown, QList<MessageBox>{message(p->config.removeQuestion)});
        // Moving down: the picture list has a report of its own, which ends the program.
        clickRow(p->view(), 0);
        // Row 0 is a; down gives "c a d". Only the picture list raises a report, and it names the
        // module.
        const QString downReport = reportOf(
            p->messages, [&] { QTest::mouseClick(p->panel->downArrow(), Qt::LeftButton); });
        QCOMPARE(downReport.startsWith(QStringLiteral("Error occured in module: Img Down\r\n")),
                 isPictures());
        QCOMPARE(downReport.isEmpty(), !isPictures());
        QCOMPARE(p->paths(), pathsOf(QStringLiteral("c a d")));
        // After every change the file still holds its bytes from before the folder became
        // read-only.
        QCOMPARE(fileBytes(listFile()), before);
    }

    // ---- which entry the user chose ----

    void theUsersChoiceIsAnnounced_data() { addKinds(); }
    // A click or a key that changes the entry announces the new row, and the list's position
    // follows it.
    void theUsersChoiceIsAnnounced() {
        auto p = open(pathsOf(QStringLiteral("a b c bb")));
        QSignalSpy chosen(p->panel, &PlayListPanel::playListChosen);
        clickRow(p->view(), 1);
        QVERIFY(!chosen.isEmpty());
        // A click on row 1 announces row 1.
        QCOMPARE(chosen.last().at(0).value<qsizetype>(), qsizetype(1));
        // Clicking the same row again must leave row 1 as the last announcement.
        clickRow(p->view(), 1); // the same entry again
        QCOMPARE(chosen.last().at(0).value<qsizetype>(), qsizetype(1));
        // Down from row 1 makes row 2 current and announces it.
        QTest::keyClick(p->view(), Qt::Key_Down);
        QCOMPARE(chosen.last().at(0).value<qsizetype>(), qsizetype(2));
        QCOMPARE(p->panel->playList()->list().paths.position, qsizetype(2));
        // The sound list also hears of an entry made current without a click or key, and lets
        // a typed letter find an entry; on the picture list typing does nothing.
        chosen.clear();
        // Set directly on the view, with no click or key: the sound list announces it once, the
        // picture list stays silent.
        p->view()->setCurrentIndex(p->panel->playList()->index(0));
        QCOMPARE(chosen.size(), isPictures() ? 0 : 1);
        // Typing "c" finds c at row 2 on the sound list; on the picture list row 0 stays current.
        QTest::keyClicks(p->view(), QStringLiteral("c"));
        QCOMPARE(p->panel->currentRow(), isPictures() ? 0 : 2);
        QCOMPARE(p->paths(), pathsOf(QStringLiteral("a b c bb")));
        QVERIFY(p->messages.shown.isEmpty());
    }

    // ---- the folders to drag from ----

    void foldersOfferTheirFiles_data() { addKinds(); }
    // Folders are the subfolders of the kind's folder; loose files beside them add no folder, so
    // there are two.
    void foldersOfferTheirFiles() {
        const QString folder = configOf(m_kind).folderName;
        const QString one = isPictures() ? QStringLiteral("one.png") : QStringLiteral("one.wav");
        const QString two = isPictures() ? QStringLiteral("two.JPG") : QStringLiteral("two.MID");
        m_data->make(folder + QStringLiteral("/Beta/") + two);
        m_data->make(folder + QStringLiteral("/Beta/readme.txt"));
        m_data->make(folder + QStringLiteral("/Alpha/") + one);
        m_data->make(folder + QStringLiteral("/loose.wav"));
        m_data->make(folder + QStringLiteral("/loose.png"));
        auto p = open({});
        QListWidget* folders = p->panel->folderList();
        QCOMPARE(folders->count(), 2);
        // Alpha becomes current though Beta was made first.
        QCOMPARE(folders->currentItem()->text(), QStringLiteral("Alpha"));
        QCOMPARE(p->panel->files()->rowCount(), 1);
        QCOMPARE(p->panel->files()->fileName(0), one);
        // With folders present the file view is shown.
        QVERIFY(p->panel->fileView()->isVisible());
        // Clicking Beta fills the file list from it.
        clickRow(folders, 1);
        // An album offers every file; a sound folder only its sounds.
        const QStringList beta =
            isPictures() ? QStringList{QStringLiteral("readme.txt"), two} : QStringList{two};
        QCOMPARE(p->panel->files()->rowCount(), beta.size());
        for (qsizetype row = 0; row < beta.size(); ++row) {
            QCOMPARE(p->panel->files()->fileName(row), beta[row]);
        }
        // Choosing a file announces its row on its own signal, apart from playListChosen.
        QSignalSpy chosen(p->panel, &PlayListPanel::fileChosen);
        const int last = int(beta.size() - 1);
        clickRow(p->panel->fileView(), last);
        QVERIFY(!chosen.isEmpty());
        QCOMPARE(chosen.last().at(0).value<qsizetype>(), qsizetype(last));
        // What the file list drags joins the play list.
        std::unique_ptr<QMimeData> dragged(
            p->panel->files()->mimeData(p->panel->fileView()->selectionModel()->selectedRows()));
        QVERIFY(dropOn(p->view()->viewport(), *dragged));
        // The joined entry is the full path under the data folder.
        QCOMPARE(p->paths(),
                 QStringList{m_data->path() + u'/' + folder + QStringLiteral("/Beta/") + two});
        // A folder deleted while the dialog is open shows nothing, without a word.
        QVERIFY(
            QDir(m_data->path() + u'/' + folder + QStringLiteral("/Alpha")).removeRecursively());
        clickRow(folders, 0);
        QCOMPARE(p->panel->files()->rowCount(), 0);
        QVERIFY(p->messages.shown.isEmpty());
    }

    void withoutFoldersTheFileListIsHidden_data() { addKinds(); }
    // With no folders the file view is hidden, but files dropped on the play list still join it.
    void withoutFoldersTheFileListIsHidden() {
        auto p = open({});
        QCOMPARE(p->panel->folderList()->count(), 0);
        QVERIFY(p->panel->fileView()->isHidden());
        QVERIFY(dropOn(p->view()->viewport(), *filesDrop(pathsOf(QStringLiteral("a")))));
        QCOMPARE(p->paths(), pathsOf(QStringLiteral("a")));
    }

    // ---- words and places ----

    void theWordsOfThePanel_data() {
        // Each row holds the texts one kind's panel must show.
        QTest::addColumn<QString>("instructions");
        QTest::addColumn<QString>("folderHeading");
        QTest::addColumn<QString>("trashTip");
        QTest::newRow("pictures")
            << "To add pictures to the play list drag and drop them from the album(s) or drag "
               "your own pictures from your windows folders.  Remove play list pictures by "
               "dragging names to trash."
            << "Album(s)"
            << "Drag selected pictures to remove them from your current play-list.  You may add "
               "them back again later.";
        QTest::newRow("sounds")
            << "To add sounds to the play list drag and drop them from the Available Sounds list "
               "or drag your own .wav or .mid sound files from your windows folders.  Remove "
               "sounds by dragging names to trash."
            << "Available Sounds"
            << "Drag selected sounds here to remove them from your current play-list.  You may "
               "add them back again later.";
    }
    // Every QLabel under the panel is collected, so the check does not depend on which label holds
    // which text.
    void theWordsOfThePanel() {
        QFETCH(QString, instructions);
        QFETCH(QString, folderHeading);
        QFETCH(QString, trashTip);
        auto p = open({});
        QStringList texts;
        for (const QLabel* label : p->panel->findChildren<QLabel*>()) {
            texts.append(label->text());
        }
        QVERIFY(texts.contains(instructions));
        QVERIFY(texts.contains(QStringLiteral("Play List")));
        QVERIFY(texts.contains(folderHeading));
        // Both rows expect the arrow tips to speak of a picture, the sound list too.
        QCOMPARE(p->panel->upArrow()->toolTip(), QStringLiteral("Move picture up in play list"));
        QCOMPARE(p->panel->downArrow()->toolTip(),
                 QStringLiteral("Move picture down in play list"));
        QCOMPARE(p->panel->trash()->toolTip(), trashTip);
    }

    void placesScaleWithTheScreen_data() {
        // Each dpi value runs for both kinds.
        QTest::addColumn<int>("dpi");
        // Pictures 2895 twips, sounds 2745 twips; at 96 dpi that is 2895 / 15 = 193 and 2745 / 15
        // = 183 pixels.
        QTest::addColumn<int>("listTwipsWide"); // the play list's width as designed
        for (const int dpi : {96, 144}) {
            QTest::addRow("pictures, %d dpi", dpi) << dpi << 2895;
            QTest::addRow("sounds, %d dpi", dpi) << dpi << 2745;
        }
    }
    // The play list must keep its designed width in inches, and the panel's controls must fit the
    // page without overlapping.
    void placesScaleWithTheScreen() {
        QFETCH(int, dpi);
        QFETCH(int, listTwipsWide);
        // One folder with one file makes the file view visible, so it counts among the controls
        // checked below.
        m_data->make(configOf(m_kind).folderName + QStringLiteral("/Alpha/x"));
        auto p = open({});
        // When this process runs at another resolution, the row is rerun in a child started at the
        // row's dpi.
        if (p->page.logicalDpiX() != dpi) {
            // The screen's resolution is fixed for the life of a program: another one runs it.
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // High-dpi scaling off and a set font DPI make the child's logical dpi equal the
            // row's.
            env.insert(QStringLiteral("QT_ENABLE_HIGHDPI_SCALING"), QStringLiteral("0"));
            env.insert(QStringLiteral("QT_FONT_DPI"), QString::number(dpi));
            child.setProcessEnvironment(env);
            // Both output streams are merged, so a failure message carries all the child printed.
            child.setProcessChannelMode(QProcess::MergedChannels);
            // The child runs only this function and row, named by the argument, with the row's tag
            // after the colon.
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("placesScaleWithTheScreen:") +
                         QString::fromLatin1(QTest::currentDataTag())});
            // The child gets up to 60 seconds.
            QVERIFY(child.waitForFinished(60000));
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                     child.readAll().constData());
            return;
        }
        // As wide in inches at every resolution, give or take a pixel.
        const int onePixel = 1440 / dpi + 1;
        // The view's width in pixels, turned into twips, must be the designed width give or take
        // one pixel.
        QVERIFY(std::abs(pointInTwips(p->page, {double(p->view()->width()), 0}).x() -
                         listTwipsWide) <= onePixel);
        // Every control in its page, and none over another (the lines may touch the words).
        const QRect page = p->page.rect();
        QList<QWidget*> controls;
        // Only the panel's direct children visible on the page count; the exact class test drops
        // plain QFrame lines but keeps labels and item views, which derive from QFrame.
        for (QWidget* w : p->panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (w->isVisibleTo(&p->page) && w->metaObject() != &QFrame::staticMetaObject) {
                controls.append(w);
            }
        }
        // A tenth control, or one gone missing, fails here.
        QCOMPARE(controls.size(), 9); // words, headings, lists, arrows and trash
        for (qsizetype i = 0; i < controls.size(); ++i) {
            const QRect r = controls[i]->geometry();
            const QRect seen = r.intersected(page);
            // At least 95% of each control's area must lie in the page; a 100 by 20 control may
            // lose 100 square pixels.
            QVERIFY2(
                seen.width() * seen.height() >= r.width() * r.height() * 95 / 100,
                qPrintable(controls[i]->objectName() + controls[i]->metaObject()->className()));
            // Each pair is checked once, and the message names both classes.
            for (qsizetype j = i + 1; j < controls.size(); ++j) {
                QVERIFY2(!r.intersects(controls[j]->geometry()),
                         qPrintable(controls[i]->metaObject()->className() + QStringLiteral(" ") +
                                    controls[j]->metaObject()->className()));
            }
        }
    }
};

// Builds the test runner's main function for this class.
QTEST_MAIN(TestPlayListPanel)
#include "tst_PlayListPanel.moc"
