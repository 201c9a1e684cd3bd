/*
 * Tests the sounds page as the dialog loads it: folders and the sounds they offer, the play list
 * and which sound is chosen, the trash and the arrows, and the preview of a sound. Each test
 * builds a fresh data folder with a Chimes and a Tunes folder, and installs a recording sound
 * device as the process's device before the sound manager, settings store and page are made. The
 * preview is checked as the exact command strings the device receives: a click on the music button
 * opens and plays, each timer tick polls position and length, and the end of a sound closes it.
 * loadPage repeats the dialog's load order, and cleanup tears the objects down in reverse before
 * the process device is removed.
 */
#include "RecordingSoundDevice.h"
#include "SoundFixtures.h"
#include "SoundTestFiles.h"
#include "TestSupport.h"
#include "dialog/FolderFileModel.h"
#include "dialog/PageArt.h"
#include "dialog/PictureLabel.h"
#include "dialog/PlayListModel.h"
#include "dialog/SoundsPage.h"
#include "sound/SdlSoundDevice.h"
#include "sound/clsSoundManager.h"
#include "storage/Settings.h"

#include <QDropEvent>
#include <QListView>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// Each poll that finds nothing to play, or a sound at its end, sends this command.
const QString kClose = QStringLiteral("close");

// A poll with nothing open: both queries are refused and each refusal closes; then the end of
// the preview closes once more, refused too, and closes again.
const QStringList kIdlePoll{QStringLiteral("status position"),
                            kClose,
                            QStringLiteral("status length"),
                            kClose,
                            kClose,
                            kClose};

// The commands a play click sends for `path`; with no sound chosen the path is empty and "open "
// is sent alone.
QStringList playing(const QString& path) {
    return {QStringLiteral("open ") + path, QStringLiteral("play")};
}

} // namespace

Q_DECLARE_METATYPE(vantrel::Answer)

class TestSoundsPage : public QObject {
    Q_OBJECT

private:
    // The page, its context, the player and the store reference one another; the context must go
    // before the player, and the page before the context.
    std::unique_ptr<DataFolder> m_data;
    std::unique_ptr<SettingsStore> m_store;
    std::unique_ptr<clsSoundManager> m_player;
    std::unique_ptr<DialogContext> m_context;
    std::unique_ptr<SoundsPage> m_page;
    std::unique_ptr<RecordingMessages> m_messages;
    // Points at the recording device after its ownership has moved to the process; it is null
    // while the SDL mixer is installed.
    RecordingSoundDevice* m_device = nullptr;

    // The full path of a file in the Chimes folder made by init.
    QString chimes(const QString& name) const {
        return m_data->sounds() + QStringLiteral("/Chimes/") + name;
    }
    // Controls are found by object name, so these lookups break if the page renames them.
    QListView* lstSoundList() const {
        return m_page->findChild<QListView*>(QStringLiteral("lstSoundList"));
    }
    QListView* filSounds() const {
        return m_page->findChild<QListView*>(QStringLiteral("filSounds"));
    }
    QListWidget* lstSoundDir() const {
        return m_page->findChild<QListWidget*>(QStringLiteral("lstSoundDir"));
    }
    QToolButton* button(const char* name) const {
        return m_page->findChild<QToolButton*>(QString::fromLatin1(name));
    }
    PictureLabel* arrow(const char* name) const {
        return m_page->findChild<PictureLabel*>(QString::fromLatin1(name));
    }
    /// Whether the play picture shows `picture`.
    bool musicShows(bool playing) const {
        const QToolButton* music = button("imgMusic");
        const auto format = QImage::Format_ARGB32_Premultiplied;
        return music->icon().pixmap(music->iconSize()).toImage().convertToFormat(format) ==
               playButtonPicture(music->iconSize(), playing).convertToFormat(format);
    }
    // The trash is looked up as a plain QWidget, since a drop on it needs no more than that.
    QWidget* trash() const { return m_page->findChild<QWidget*>(QStringLiteral("imgSoundTrash")); }
    QStringList shownNames() const {
        QStringList names;
        const QAbstractItemModel* model = lstSoundList()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            names.append(model->index(row, 0).data().toString());
        }
        return names;
    }
    // Reads the play list held in memory, not the file.
    QStringList playListPaths() const { return m_page->playList().list().paths.entries; }
    QStringList availableNames() const {
        QStringList names;
        // The names of the files the current folder offers.
        for (int row = 0; row < m_page->availableSounds().rowCount(); ++row) {
            names.append(m_page->availableSounds().fileName(row));
        }
        return names;
    }

    /// The page as the dialog loads it, over `playList` written as "sounds.txt".
    void openPage(const QStringList& playList) {
        // The play list is written as "sounds.txt" before the page loads it.
        m_data->make(QStringLiteral("sounds.txt"), listFileBytes(playList));
        loadPage();
    }

    // The old page goes first, since it holds the old context; the new page is 542 by 373, the
    // twips page of the panel tests at 96 dpi, and waits to be exposed so clicks land.
    void loadPage() {
        m_page.reset();
        m_context =
            std::make_unique<DialogContext>(DialogContext{*m_store, m_data->path(), *m_player});
        m_page = std::make_unique<SoundsPage>(*m_context);
        m_page->resize(542, 373);
        m_page->loadFolders();
        m_page->loadPlayList();
        m_page->finishLoad();
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    }

    // Clicks the middle of a row on the viewport; the row must be on screen.
    void clickRow(QAbstractItemView* view, int row,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QRect place = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, place.center());
    }

    // The last row listed is Control-clicked last, so it becomes current, and the chosen sound.
    void selectRows(const QList<int>& rows) {
        lstSoundList()->clearSelection();
        for (const int row : rows) {
            clickRow(lstSoundList(), row, Qt::ControlModifier);
        }
    }

    // Buttons are found by object name.
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }

    // Carries a drop's outcome under QDropEvent's own accessor names.
    struct DropResult {
        bool accepted;
        Qt::DropAction action;
        bool isAccepted() const { return accepted; }
        Qt::DropAction dropAction() const { return action; }
    };

    /// Drags `data` onto `target` and lets go, as a drag that offers to move ends: the drop
    /// reaches the widget only when it took the drag as it entered.
    static DropResult drop(QWidget* target, const QMimeData& data) {
        // Unlike the panel tests, the drop is sent even when the enter was refused, so a refusal
        // shows only in the result.
        const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(QPoint(4, 4), offered, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent event(QPointF(4, 4), offered, &data, Qt::LeftButton, Qt::NoModifier);
        // A move is proposed, so a target that settles for a copy shows it.
        event.setDropAction(Qt::MoveAction);
        // Events start out accepted; ignoring first means the result is accepted only when the
        // target accepts it.
        event.ignore();
        QCoreApplication::sendEvent(target, &event);
        return {event.isAccepted(), event.dropAction()};
    }

private Q_SLOTS:
    void init() {
        // The recording device replaces the process's device before the sound manager is made, so
        // every command lands in it.
        auto device = std::make_unique<RecordingSoundDevice>();
        m_device = device.get();
        replaceProcessSoundDevice(std::move(device));
        m_messages = std::make_unique<RecordingMessages>();
        m_data = std::make_unique<DataFolder>();
        m_store = std::make_unique<SettingsStore>(m_data->path() + QStringLiteral("/store.ini"));
        m_player = std::make_unique<clsSoundManager>();
        // Chimes offers bell.wav and Gong.MID but not the text file; loose.wav at the root makes
        // no folder.
        for (const char* name : {"bell.wav", "Gong.MID", "readme.txt"}) {
            m_data->make(QStringLiteral("sounds/Chimes/") + QString::fromLatin1(name));
        }
        m_data->make(QStringLiteral("sounds/Tunes/tune.mid"));
        m_data->make(QStringLiteral("sounds/loose.wav"));
    }

    // Page, context and player go in that order, and only then is the process device removed.
    void cleanup() {
        m_page.reset();
        m_context.reset();
        m_player.reset();
        m_messages.reset();
        m_data.reset();
        replaceProcessSoundDevice(nullptr);
    }

    void loadShowsFoldersSoundsAndPlayList() {
        // A blank line between entries in the CRLF file is skipped, so two names are shown.
        m_data->make(QStringLiteral("sounds.txt"), "/m/one.wav\r\n\r\n/m/two.mid\r\n");
        loadPage();
        QCOMPARE(m_page->title(), QStringLiteral("Sound Files"));
        QCOMPARE(lstSoundDir()->count(), 2);
        // The first folder is current on load.
        QCOMPARE(lstSoundDir()->currentItem()->text(), QStringLiteral("Chimes"));
        QCOMPARE(availableNames(),
                 (QStringList{QStringLiteral("bell.wav"), QStringLiteral("Gong.MID")}));
        QVERIFY(filSounds()->isVisible());
        QCOMPARE(shownNames(), (QStringList{QStringLiteral("one.wav"), QStringLiteral("two.mid")}));
        // After loading nothing is chosen, the preview is idle, the 200 ms timer is stopped and
        // the device has received nothing.
        QVERIFY(m_page->strSelectedSound().isEmpty());
        QCOMPARE(m_page->previewState(), SoundsPage::kIdle);
        QVERIFY(musicShows(false));
        QVERIFY(!musicShows(true));
        QVERIFY(!m_page->tmrPreviewSound.isActive());
        QCOMPARE(m_page->tmrPreviewSound.interval(), 200);
        QVERIFY(m_device->commands.isEmpty());
    }

    // Choosing a file or a play list entry sets the chosen sound and puts its name in the title;
    // changing folder changes neither.
    void clicksChooseFolderAndSound() {
        openPage({QStringLiteral("/m/one.wav")});
        // Row 1 of Chimes is Gong.MID, chosen by its full path.
        clickRow(filSounds(), 1);
        QCOMPARE(m_page->strSelectedSound(), chimes(QStringLiteral("Gong.MID")));
        QCOMPARE(m_page->title(), QStringLiteral("Sounds [Gong.MID]"));
        clickRow(lstSoundList(), 0);
        QCOMPARE(m_page->strSelectedSound(), QStringLiteral("/m/one.wav"));
        QCOMPARE(m_page->title(), QStringLiteral("Sounds [one.wav]"));
        clickRow(lstSoundDir(), 1);
        QCOMPARE(availableNames(), QStringList{QStringLiteral("tune.mid")});
        QCOMPARE(m_page->title(), QStringLiteral("Sounds [one.wav]"));
    }

    // The Down key chooses the next entry, as a click would, and the list's position moves to it.
    void keyboardMovesTheChosenSound() {
        openPage({QStringLiteral("/m/one.wav"), QStringLiteral("/m/two.wav")});
        clickRow(lstSoundList(), 0);
        QTest::keyClick(lstSoundList(), Qt::Key_Down);
        QCOMPARE(m_page->strSelectedSound(), QStringLiteral("/m/two.wav"));
        QCOMPARE(m_page->title(), QStringLiteral("Sounds [two.wav]"));
        QCOMPARE(m_page->playList().list().paths.position, qsizetype(1));
    }

    // A is Control-clicked first and c last, so c is chosen; the trash removes both, and c stays
    // chosen and in the title.
    void anythingDroppedOnTheTrashRemovesTheSelection() {
        const QStringList all{QStringLiteral("/m/a.wav"), QStringLiteral("/m/b.wav"),
                              QStringLiteral("/m/c.wav")};
        openPage(all);
        selectRows({0, 2});
        QCOMPARE(m_page->strSelectedSound(), QStringLiteral("/m/c.wav"));
        QMimeData whatever;
        whatever.setText(QStringLiteral("anything at all"));
        const DropResult event = drop(trash(), whatever);
        QVERIFY(event.isAccepted());
        // The trash settles for a copy though a move was proposed.
        QCOMPARE(event.dropAction(), Qt::CopyAction);
        QVERIFY(m_messages->shown.isEmpty());
        QCOMPARE(playListPaths(), QStringList{QStringLiteral("/m/b.wav")});
        QCOMPARE(fileBytes(m_data->soundsFile()), listFileBytes({QStringLiteral("/m/b.wav")}));
        QCOMPARE(m_page->title(), QStringLiteral("Sounds [c.wav]"));
        QCOMPARE(m_page->strSelectedSound(), QStringLiteral("/m/c.wav"));
    }

    // Row 2, c, moves up to row 1 and stays the chosen sound, with no message shown.
    void theMovedSoundIsTheChosenOne() {
        openPage(
            {QStringLiteral("/m/a.wav"), QStringLiteral("/m/b.wav"), QStringLiteral("/m/c.wav")});
        clickRow(lstSoundList(), 2);
        QTest::mouseClick(arrow("imgSndUp"), Qt::LeftButton);
        QCOMPARE(playListPaths(),
                 (QStringList{QStringLiteral("/m/a.wav"), QStringLiteral("/m/c.wav"),
                              QStringLiteral("/m/b.wav")}));
        QCOMPARE(m_page->strSelectedSound(), QStringLiteral("/m/c.wav"));
        QCOMPARE(m_page->title(), QStringLiteral("Sounds [c.wav]"));
        QVERIFY(m_messages->shown.isEmpty());
    }

    // Position 300 of length 2000 is still playing, so the poll only queries; a second click
    // closes at once but the timer keeps running.
    void playStopAndPoll() {
        openPage({QStringLiteral("/m/one.wav")});
        clickRow(lstSoundList(), 0);
        click("imgMusic");
        QCOMPARE(m_device->commands, playing(QStringLiteral("/m/one.wav")));
        QCOMPARE(m_page->previewState(), SoundsPage::kPlaying);
        QVERIFY(musicShows(true));
        QVERIFY(m_page->tmrPreviewSound.isActive());

        m_device->commands.clear();
        // The recording device now reports position 300 of a 2000 length.
        m_device->setPlaying(300, 2000);
        m_page->tmrPreviewSoundTick();
        QCOMPARE(m_device->commands,
                 (QStringList{QStringLiteral("status position"), QStringLiteral("status length")}));
        QCOMPARE(m_page->previewState(), SoundsPage::kPlaying);

        m_device->commands.clear();
        click("imgMusic"); // stops at once
        QCOMPARE(m_device->commands, QStringList{kClose});
        QCOMPARE(m_page->previewState(), SoundsPage::kIdle);
        QVERIFY(m_page->tmrPreviewSound.isActive()); // polls on until the dialog closes

        m_device->commands.clear();
        // After the stop, choosing bell.wav and clicking again plays bell.wav.
        clickRow(filSounds(), 0);
        click("imgMusic"); // plays the sound chosen last
        QCOMPARE(m_device->commands, playing(chimes(QStringLiteral("bell.wav"))));
    }

    // A position equal to the length, 2000 of 2000, is the end, so the poll closes and returns to
    // idle.
    void aPreviewThatEndsReturnsToIdle() {
        openPage({QStringLiteral("/m/one.wav")});
        clickRow(lstSoundList(), 0);
        click("imgMusic");
        m_device->setPlaying(2000, 2000);
        m_device->commands.clear();
        m_page->tmrPreviewSoundTick();
        QCOMPARE(m_device->commands, (QStringList{QStringLiteral("status position"),
                                                  QStringLiteral("status length"), kClose}));
        QCOMPARE(m_page->previewState(), SoundsPage::kIdle);
        QVERIFY(musicShows(false));
        m_device->commands.clear();
        // An idle tick sends the whole idle poll, six commands.
        m_page->tmrPreviewSoundTick(); // nothing open: every tick ends idle
        QCOMPARE(m_device->commands, kIdlePoll);
        m_device->commands.clear();
        click("imgMusic");
        QCOMPARE(m_device->commands, playing(QStringLiteral("/m/one.wav")));
    }

    // Each row names what is chosen before the click; every one of them is unplayable.
    void playingWhatCannotPlayIsIdleAfterOnePoll_data() {
        QTest::addColumn<QString>("chosen"); // empty: nothing chosen yet
        QTest::newRow("nothing chosen yet") << QString();
        QTest::newRow("file gone") << QStringLiteral("/m/gone.wav");
        QTest::newRow("a folder") << QStringLiteral("/m");
    }

    // An open that fails is closed at once with no message, and the next poll finds the preview
    // idle.
    void playingWhatCannotPlayIsIdleAfterOnePoll() {
        QFETCH(QString, chosen);
        openPage({QStringLiteral("/m/gone.wav"), QStringLiteral("/m")});
        // The empty path is listed too, for the row with nothing chosen.
        m_device->unplayable = {QString(), QStringLiteral("/m/gone.wav"), QStringLiteral("/m")};
        if (!chosen.isEmpty()) {
            clickRow(lstSoundList(), int(playListPaths().indexOf(chosen)));
        }
        click("imgMusic");
        QCOMPARE(m_device->commands, playing(chosen) << kClose);
        QVERIFY(m_messages->shown.isEmpty());
        m_device->commands.clear();
        m_page->tmrPreviewSoundTick();
        QCOMPARE(m_device->commands, kIdlePoll);
        QCOMPARE(m_page->previewState(), SoundsPage::kIdle);
    }

    // The mixer on SDL's dummy driver, which plays at a card's pace: the poll finds the end.
    void aRealSoundPlaysToItsEndAndAVanishedOneNotAtAll() {
        // The real SDL mixer replaces the recording device, so no commands are recorded.
        auto mixer = SdlSoundDevice::create();
        QVERIFY2(mixer, "no audio through the dummy driver");
        replaceProcessSoundDevice(std::move(mixer));
        m_device = nullptr;
        m_data->make(QStringLiteral("sounds/Chimes/ahh.wav"), sineWav(1000));
        openPage({});
        QCOMPARE(availableNames().first(), QStringLiteral("ahh.wav"));
        clickRow(filSounds(), 0);
        click("imgMusic");
        m_page->tmrPreviewSoundTick();
        QCOMPARE(m_page->previewState(), SoundsPage::kPlaying);
        // Each try runs one tick, so the state is polled as the dialog's timer would.
        const auto pollFindsIdle = [this] {
            m_page->tmrPreviewSoundTick();
            return m_page->previewState() == SoundsPage::kIdle;
        };
        // Retries for up to ten seconds while the sound plays at the device's pace.
        QTRY_VERIFY_WITH_TIMEOUT(pollFindsIdle(), 10000);

        // With the file gone the click still reports playing, and the very next poll finds it
        // idle, with no message.
        QVERIFY(QFile::remove(chimes(QStringLiteral("ahh.wav"))));
        click("imgMusic");
        QCOMPARE(m_page->previewState(), SoundsPage::kPlaying);
        QVERIFY(pollFindsIdle());
        QVERIFY(m_messages->shown.isEmpty());
    }

    // A poll whose query fails raises no report or message and leaves the preview playing.
    void aPollThatBreaksDownIsQuiet() {
        openPage({QStringLiteral("/m/one.wav")});
        clickRow(lstSoundList(), 0);
        click("imgMusic");
        m_device->breakingCommand = QStringLiteral("status position");
        const QString report = reportOf(*m_messages, [this] { m_page->tmrPreviewSoundTick(); });
        QVERIFY2(report.isEmpty(), qPrintable(report));
        QVERIFY(m_messages->shown.isEmpty());
        QCOMPARE(m_page->previewState(), SoundsPage::kPlaying);
        m_device->breakingCommand.clear();
        // Position 100 of length 100 is the end, so the next poll goes idle.
        m_device->setPlaying(100, 100);
        m_page->tmrPreviewSoundTick(); // the next poll finds the end as usual
        QCOMPARE(m_page->previewState(), SoundsPage::kIdle);
    }

    // The sound manager's end of sound closes the device and leaves the preview idle.
    void theDialogEndsAPreview() {
        openPage({QStringLiteral("/m/one.wav")});
        clickRow(lstSoundList(), 0);
        click("imgMusic");
        m_device->commands.clear();
        m_page->objSoundManSoundFinished();
        QCOMPARE(m_device->commands, QStringList{kClose});
        QCOMPARE(m_page->previewState(), SoundsPage::kIdle);
    }

    // A failing play makes the click's report carry the device error offset by the manager's
    // component base, under "Img Music Click".
    void aBrokenDeviceEndsInThePlayButtonsReport() {
        openPage({QStringLiteral("/m/one.wav")});
        clickRow(lstSoundList(), 0);
        m_device->breakingCommand = QStringLiteral("play");
        const QString report = reportOf(*m_messages, [this] { m_page->imgMusicClick(); });
        const Failure passedOn(failure::DeviceIoError + clsSoundManager::kComponentErrorBase,
                               failureDescription(failure::DeviceIoError));
        QCOMPARE(report, errorReportText(QStringLiteral("Img Music Click"), passedOn));
    }
};

// Builds the test runner's main function for this class.
QTEST_MAIN(TestSoundsPage)
#include "tst_SoundsPage.moc"
