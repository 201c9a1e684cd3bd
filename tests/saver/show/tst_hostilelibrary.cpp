// A library that nobody checked: every kind of broken, lying or odd file at once in the saver's
// lists, with the real decoder and the real sound player.

#include "HandClocks.h"
#include "HugePictures.h"
#include "RawNames.h"
#include "SaverFixture.h"
#include "SoundFixtures.h"
#include "TestPictures.h"
#include "decoding/BackgroundDecoder.h"
#include "platform/FileNames.h"
#include "show/frmMainSS.h"
#include "sound/SoundRotation.h"

#include <QTest>
#include <sys/stat.h>

using namespace vantrel;
using namespace vantrel::test;
using namespace vantrel::testing;

namespace {

/// A wave file whose format says `channels` channels and whose samples are declared `dataSize`
/// bytes long, with 64 actually there.
QByteArray lyingWave(quint32 channels, quint32 dataSize) {
    // Every format field but the channel count keeps WaveFormat's defaults.
    WaveFormat format;
    format.channels = channels;
    // The data chunk's 4-byte little-endian length claims dataSize bytes, but only 64 follow; with
    // 0x7fffffff the claim runs far past the end of the file.
    return wave(formatChunk(format) + "data" + littleEndian(dataSize, 4) + QByteArray(64, '\x10'));
}

} // namespace

class TestHostileLibrary : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theSaverGoesOnOverEveryKindOfBadFile() {
        SaverFixture fixture;
        const QString data = fixture.data;
        QStringList pictures;
        QStringList kept;
        // Each huge kind declares a 20000x20000 picture; of these only "baseline.jpg" is expected
        // to survive, decoded at a reduced size.
        for (const QString& kind : hugeKinds()) {
            const QString path = data + u'/' + kind;
            QVERIFY(writeBytes(path, hugeDeclared(kind, QSize(20000, 20000))));
            pictures << path;
            if (kind == QLatin1String("baseline.jpg")) {
                kept << path; // decoded reduced within the budget
            }
        }
        // A real JPEG of the small gradient; its first half becomes a truncated file below.
        const QByteArray jpeg = encoded(smallGradient(), "jpeg");
        const auto add = [&](const QString& name, const QByteArray& bytes) {
            const QString path = data + u'/' + name;
            QVERIFY(writeBytes(path, bytes));
            pictures << path;
        };
        add(QStringLiteral("half.jpg"), jpeg.left(jpeg.size() / 2));
        add(QStringLiteral("empty.png"), {});
        add(QStringLiteral("words.jpg"), "Not a picture at all.\n");
        // A directory named like a picture must be dropped like any unreadable file.
        QVERIFY(QDir(data).mkdir(QStringLiteral("folder.jpg")));
        pictures << data + QStringLiteral("/folder.jpg");
        const QString pipe = data + QStringLiteral("/pipe.jpg");
        // A named pipe: opening it for reading waits for a writer that never comes, so the saver
        // must not block on it. mkfifo returns 0 on success.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
        // "gone.jpg" is listed but never written.
        pictures << pipe << data + QStringLiteral("/gone.jpg");
        // A file whose name comes from kRawName; it is expected to stay in the list, and its name
        // must survive into the saved list file.
        const QString raw = writeRawFile(data, kRawName, encoded(smallGradient(), "png"));
        QVERIFY(!raw.isEmpty());
        pictures << raw;
        kept << raw;
        // The one plainly good picture, the last kept entry.
        pictures << fixture.picture(QStringLiteral("good.png"), Qt::green);
        kept << pictures.last();
        fixture.playList(pictures);

        QStringList sounds;
        const auto sound = [&](const QString& name, const QByteArray& bytes) {
            sounds << data + u'/' + name;
            QVERIFY(writeFile(sounds.last(), bytes));
        };
        // Sounds with no channels, a data length past the file's end, a MIDI header with a zero
        // division and an empty track, then one real chime that must still play.
        sound(QStringLiteral("no-channels.wav"), lyingWave(0, 64));
        sound(QStringLiteral("data-past-the-end.wav"), lyingWave(1, 0x7fffffff));
        sound(QStringLiteral("no-division.mid"), midiHeader(0, 1, 0) + chunk("MTrk", {}));
        sound(QStringLiteral("chime.wav"), sineWav(200));
        SavePlayList(data, TextList{sounds, -1}, kSoundsFile);
        // TransEffect "1" means no transitions, so each tick shows its picture without a
        // transition to end first.
        fixture.store->write(Setting::TransEffect, QStringLiteral("1"));

        HandSlideTimer timer;
        int ended = 0;
        // endProgram only counts; any bad file that ends the saver shows up as a nonzero count.
        frmMainSS saver({.strCmdLine = QStringLiteral("/s"),
                         .strAppPath = data,
                         .store = *fixture.store,
                         .firstRunPlayList = {},
                         .endProgram = [&ended] { ++ended; },
                         .hostedByLocker = false,
                         .slideTimer = &timer});
        saver.resize(640, 480);
        saver.show();
        // Two ticks per listed file, each followed by the next sound, so every picture and sound
        // is tried at least once even after failed ones leave the list.
        for (qsizetype i = 0; i < 2 * pictures.size(); ++i) {
            QVERIFY(timer.isActive());
            timer.runOut();
            // Polls the event loop until the picture the tick brought is on show.
            QTRY_VERIFY(!saver.pictureDue());
            saver.soundRotation().PlayNextSound();
        }
        // Every bad picture has left both the in-memory order and the list on disk, and the
        // survivors keep their order.
        QCOMPARE(saver.lstPlayOrder().entries, kept);
        QCOMPARE(fixture.playListOnDisk(), kept);
        QVERIFY(readAll(data + u'/' + kPlayListFile).contains(kRawName));
        QCOMPARE(ended, 0);
        QVERIFY(saver.isVisible());
        QVERIFY(saver.soundRotation().running());
        // No background decode may outlive the test.
        QTRY_COMPARE(BackgroundDecoder::decodesRunning(), 0);
    }
};

QTEST_MAIN(TestHostileLibrary)
#include "tst_hostilelibrary.moc"
