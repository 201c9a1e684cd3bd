#include "EncodedSounds.h"
#include "RawNames.h"
#include "SoundFixtures.h"
#include "sound/NullSoundDevice.h"
#include "sound/SdlSoundDevice.h"
#include "sound/clsSoundManager.h"

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantrel;
using namespace vantrel::test;

// The real card on SDL's dummy audio driver, which consumes sound at the pace of a card, with
// the real sound helper, or a stand-in that fails in every way a helper can.
class TestSdlSoundDevice : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Parent folders are made first, so that names such as "broken/cut.wav" or "My Sounds/..."
    // work. A failed write stops the whole run through qFatal rather than failing a single row.
    QString fixture(const QString& name, const QByteArray& contents) {
        const QString path = m_dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        if (!writeFile(path, contents)) {
            qFatal("cannot write the fixture %s", qPrintable(path));
        }
        return path;
    }

    // What a step writes on standard error, taken from the process's own descriptor.
    template <class Step> QString standardErrorOf(Step step) {
        QTemporaryFile file(m_dir.filePath(QStringLiteral("stderr.XXXXXX")));
        if (!file.open()) {
            qFatal("cannot open a file for standard error");
        }
        // Flushing before the redirect keeps earlier buffered output out of the file. Flushing
        // after the step pushes the step's own output in before the descriptor is restored.
        std::fflush(stderr);
        // A duplicate of the original descriptor is kept so standard error can be put back after
        // the step.
        const int saved = ::dup(STDERR_FILENO);
        ::dup2(file.handle(), STDERR_FILENO);
        step();
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        // Writes through the redirected descriptor moved the shared file offset, so reading starts
        // again from the beginning.
        file.seek(0);
        return QString::fromLocal8Bit(file.readAll());
    }

    static qint64 statusOf(SoundDevice& device, StatusItem item) {
        const StatusReply reply = device.status(item);
        // Any result other than Ok becomes -1, so a closed device never equals a real length or
        // position.
        return reply.result == DeviceResult::Ok ? reply.value : -1;
    }

    static std::unique_ptr<SdlSoundDevice>
    makeDevice(SoundHelpers::Options helpers = SoundHelpers::programOptions()) {
        auto device = SdlSoundDevice::create(nullptr, std::move(helpers));
        if (!device) {
            qFatal("no audio through the dummy driver");
        }
        return device;
    }

    // The process's device, for the players, until the test ends however it ends.
    static SdlSoundDevice*
    installDevice(SoundHelpers::Options helpers = SoundHelpers::programOptions()) {
        // Ownership passes to the process device. The raw pointer stays usable until cleanup
        // replaces that device with nullptr.
        auto* device = makeDevice(std::move(helpers)).release();
        replaceProcessSoundDevice(std::unique_ptr<SoundDevice>(device));
        return device;
    }

    static SoundHelpers::Options standIn() {
        SoundHelpers::Options options;
        options.program = QStringLiteral(STAND_IN_SOUND_HELPER);
        options.answerLimitMs = 1000;
        options.cpuSharePercent = 20;
        options.cpuAllowanceMs = 300;
        return options;
    }

    // Plays `path` as the saver does, and waits until the device is free again.
    static bool playsToItsEnd(clsSoundManager& player, const QString& path) {
        QSignalSpy finished(&player, &clsSoundManager::SoundFinished);
        player.PlayMIDIorWAV(path);
        return QTest::qWaitFor(
            [&] {
                // The count is taken before polling, so only a SoundFinished raised by this very
                // poll counts as the device being free.
                const auto before = finished.count();
                player.PreviewStatus();
                return finished.count() > before;
            },
            10000);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void cleanup() { replaceProcessSoundDevice(nullptr); }

    // Each kind, through its own library in the helper: its length as the file tells it (MIDI:
    // by its tempo map), then a position that runs to exactly that length.
    void eachKindPlaysToItsEnd_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<qint64>("length");
        for (const SoundKindFixture& kind : kEncodedKinds) {
            QTest::newRow(kind.name) << QStringLiteral("tone.") + QLatin1String(kind.suffix)
                                     << encodedTone(kind, 700) << qint64(700);
        }
        // In these tables noteMidi(n) lasts n * 500 ms: 1 gives 500 and 40 gives 20000.
        QTest::newRow("MIDI") << QStringLiteral("note.mid") << noteMidi(1) << qint64(500);
    }
    void eachKindPlaysToItsEnd() {
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QFETCH(qint64, length);
        // encodedTone returns empty bytes for a kind that libsndfile cannot write on this machine.
        QVERIFY2(!contents.isEmpty(), "libsndfile cannot write this kind here");
        auto device = makeDevice();
        QCOMPARE(device->open(fixture(name, contents)), DeviceResult::Ok);
        // Lossy codecs pad their first and last frames a little.
        QTRY_VERIFY_WITH_TIMEOUT(std::abs(statusOf(*device, StatusItem::Length) - length) <= 60,
                                 10000);
        // The settled length is kept, and the position must later reach it exactly and the length
        // must not change.
        const qint64 told = statusOf(*device, StatusItem::Length);
        QCOMPARE(statusOf(*device, StatusItem::Position), qint64(0));
        QCOMPARE(device->play(), DeviceResult::Ok);
        // Right after play, the position is still below the length, so the sound is really running
        // rather than done at once.
        QVERIFY(statusOf(*device, StatusItem::Position) < told);
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(*device, StatusItem::Position), told, 10000);
        QCOMPARE(statusOf(*device, StatusItem::Length), told);
        QCOMPARE(device->close(), DeviceResult::Ok);
    }

    // A file of each kind whose header is cut short cannot play: the device closes itself.
    void brokenFileOfEachKindCannotPlay_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contents");
        for (const SoundKindFixture& kind : kEncodedKinds) {
            QTest::newRow(kind.name) << QStringLiteral("cut.") + QLatin1String(kind.suffix)
                                     << encodedTone(kind, 700).left(12);
        }
        QTest::newRow("MIDI") << QStringLiteral("cut.mid") << noteMidi(1).left(10);
    }
    void brokenFileOfEachKindCannotPlay() {
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        auto device = makeDevice();
        // Open still succeeds because it only checks for a plain file. After play the device finds
        // no sound and closes itself, so Length reports NotOpen and close answers NotOpen.
        QCOMPARE(device->open(fixture(QStringLiteral("broken/") + name, contents)),
                 DeviceResult::Ok);
        QCOMPARE(device->play(), DeviceResult::Ok);
        QTRY_COMPARE_WITH_TIMEOUT(device->status(StatusItem::Length).result, DeviceResult::NotOpen,
                                  10000);
        QCOMPARE(device->close(), DeviceResult::NotOpen);
    }

    // FluidSynth tells no length: the file's own tempo map does. A note held for years ends the
    // sound at an hour, so the rotation always moves on.
    void midiIsTimedByItsTempoMapUpToAnHour_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<qint64>("length");
        QTest::newRow("twenty seconds") << noteMidi(40) << qint64(20000);
        // A tempo near MIDI's 24-bit maximum and a note-off at the largest variable-length delta
        // push the tempo-map length far past kLongestSoundMs, so the length must come out capped
        // at it.
        const QByteArray years = tempoEvent(0, 16'000'000) + midiEvent(0, bytes({0x90, 60, 100})) +
                                 midiEvent(0x0FFFFFFF, bytes({0x80, 60, 0})) + endOfTrack(0);
        QTest::newRow("a note held for years")
            << midiHeader(0, 1, 1) + chunk("MTrk", years) << kLongestSoundMs;
    }
    void midiIsTimedByItsTempoMapUpToAnHour() {
        QFETCH(QByteArray, contents);
        QFETCH(qint64, length);
        auto device = makeDevice();
        QCOMPARE(device->open(fixture(QStringLiteral("piece.mid"), contents)), DeviceResult::Ok);
        QCOMPARE(device->play(), DeviceResult::Ok);
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(*device, StatusItem::Length), length, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(statusOf(*device, StatusItem::Position) > 100, 10000);
        // The position stays below the length, so a long piece plays rather than jumping to its
        // end.
        QVERIFY(statusOf(*device, StatusItem::Position) < length);
    }

    void commandsFollowTheOpenSound() {
        auto device = makeDevice();
        // Before any open, every command answers NotOpen.
        QCOMPARE(device->play(), DeviceResult::NotOpen);
        QCOMPARE(device->status(StatusItem::Length).result, DeviceResult::NotOpen);
        QCOMPARE(device->close(), DeviceResult::NotOpen);
        const QString tone = fixture(QStringLiteral("tone.wav"), sineWav(300));
        QCOMPARE(device->open(tone), DeviceResult::Ok);
        QCOMPARE(device->open(tone), DeviceResult::AlreadyOpen);
        QCOMPARE(device->close(), DeviceResult::Ok);
        QCOMPARE(device->status(StatusItem::Position).result, DeviceResult::NotOpen);
        // What cannot be a plain file is refused at once, without a helper.
        QCOMPARE(device->open(m_dir.path()), DeviceResult::CannotLoad);
        QCOMPARE(device->open(m_dir.filePath(QStringLiteral("nothing.wav"))),
                 DeviceResult::CannotLoad);
    }

    // Whatever the file holds, the player neither fails nor hangs: the device ends up free,
    // and the next sound plays.
    void badSoundIsPassedOver_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contents");
        const QString file = QStringLiteral("file");
        const QByteArray wav = sineWav(300);
        const QByteArray mid = noteMidi(1);
        QTest::newRow("zero-byte wave") << file << "empty.wav" << QByteArray();
        QTest::newRow("wave header cut short") << file << "cut-header.wav" << wav.left(20);
        QTest::newRow("wave data cut short") << file << "cut-data.wav" << wav.left(100);
        QTest::newRow("garbage wave") << file << "garbage.wav" << QByteArray(3000, '\x5A');
        QTest::newRow("zero-byte MIDI") << file << "empty.mid" << QByteArray();
        QTest::newRow("MIDI header cut short") << file << "cut-header.mid" << mid.left(10);
        QTest::newRow("MIDI track cut short") << file << "cut-track.mid" << mid.left(30);
        QTest::newRow("garbage MIDI")
            << file << "garbage.mid" << QByteArray("garbage ").repeated(40);
        // Headers that lie.
        const auto patched = [&wav](int offset, quint32 value, int count) {
            QByteArray bytes = wav;
            for (int i = 0; i < count; ++i) {
                bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
            }
            return bytes;
        };
        QTest::newRow("no channels") << file << "mute.wav" << patched(22, 0, 2);
        QTest::newRow("no sample rate") << file << "still.wav" << patched(24, 0, 4);
        QTest::newRow("huge block align") << file << "wide.wav" << patched(32, 0xFFFF, 2);
        QTest::newRow("no bits per sample") << file << "bitless.wav" << patched(34, 0, 2);
        QTest::newRow("data larger than the file")
            << file << "long.wav" << patched(40, 0x7FFFFFF0, 4);
        QTest::newRow("wave named as MP3") << file << "tone.mp3" << wav;
        QTest::newRow("Ogg page without a stream") << file << "page.ogg"
                                                   << "OggS" + QByteArray(60, '\0');
        QTest::newRow("module's bytes") << file << "song.mod" << QByteArray("M.K.").repeated(500);
        // For the non-file kinds nothing is written: "empty" leaves the path as an empty string,
        // "folder" and "pipe" are made below, and "missing" is never created.
        QTest::newRow("missing file") << "missing"
                                      << "nothing-here.wav" << QByteArray();
        QTest::newRow("empty entry") << "empty"
                                     << "" << QByteArray();
        QTest::newRow("a folder") << "folder"
                                  << "folder.wav" << QByteArray();
        QTest::newRow("a named pipe, no writer") << "pipe"
                                                 << "pipe.wav" << QByteArray();
    }

    void badSoundIsPassedOver() {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QString path;
        if (kind == QLatin1String("file")) {
            path = fixture(QStringLiteral("bad/") + name, contents);
        } else if (kind != QLatin1String("empty")) {
            path = m_dir.filePath(name);
        }
        if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("pipe")) {
            // A FIFO with no writer, so nothing ever arrives to be read from it.
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        }
        auto* device = installDevice();
        clsSoundManager player;
        QSignalSpy finished(&player, &clsSoundManager::SoundFinished);

        const auto isFree = [&] {
            const auto before = finished.count();
            player.PreviewStatus();
            return finished.count() > before;
        };

        player.PlayMIDIorWAV(path);
        // The bad sound must leave the device free within 10 seconds, however the load failed.
        QTRY_VERIFY_WITH_TIMEOUT(isFree(), 10000);

        finished.clear();
        player.PlayMIDIorWAV(fixture(QStringLiteral("good.wav"), sineWav(5000)));
        // Exactly one SoundFinished arrives within the play call itself, before any waiting.
        QCOMPARE(finished.count(), 1);
        // A length of 5000 shows the good sound really opened after the bad one.
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(*device, StatusItem::Length), qint64(5000), 10000);
        player.StopMIDI();
    }

    // The path is data for the device, never part of a command: blanks, letters beyond ASCII,
    // quotes and what would once have read as a command all play.
    void oddPathsPlay_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("blanks") << QStringLiteral("My Sounds/rain on the roof.wav");
        QTest::newRow("letters") << QStringLiteral("Klänge/Grüße aus Åre 音楽.wav");
        QTest::newRow("double quote") << QStringLiteral("say \"hello\".wav");
        QTest::newRow("command inside") << QStringLiteral("x.wav\" Alias MIDIFile.wav");
        QTest::newRow("MIDI with blanks and letters") << QStringLiteral("Müsik/ein Ton.mid");
    }

    void oddPathsPlay() {
        QFETCH(QString, name);
        const bool midi = name.endsWith(QLatin1String(".mid"));
        // A MIDI name gets a 10000 ms piece, any other name a 5000 ms wave, and the expected
        // length below follows the same choice.
        const QString path = fixture(name, midi ? noteMidi(20) : sineWav(5000));
        auto* device = installDevice();
        clsSoundManager player;
        player.PlayMIDIorWAV(path);
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(*device, StatusItem::Length),
                                  midi ? qint64(10000) : qint64(5000), 10000);
        QVERIFY(statusOf(*device, StatusItem::Position) < 5000);
    }

    // A name that is not valid UTF-8 is opened by its exact bytes.
    void nameThatIsNotUtf8Plays() {
        // writeRawFile returns an empty path if the file could not be made.
        const QString path = writeRawFile(m_dir.path(), "Kl\xE4nge \xFF.wav", sineWav(5000));
        QVERIFY(!path.isEmpty());
        auto device = makeDevice();
        QCOMPARE(device->open(path), DeviceResult::Ok);
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(*device, StatusItem::Length), qint64(5000), 10000);
        QCOMPARE(device->close(), DeviceResult::Ok);
    }

    // However a helper fails, it costs its sound and itself, never the caller: the device
    // ends free, the helper is gone, and the next sound plays to its end in a new one.
    void aHelperThatFailsCostsItsSoundAlone_data() {
        QTest::addColumn<QByteArray>("act");
        QTest::addColumn<bool>("helperEnds");
        QTest::newRow("crashes") << QByteArray("crash") << true;
        QTest::newRow("never answers") << QByteArray("silent") << true;
        QTest::newRow("answers another request") << QByteArray("wrong-id") << true;
        QTest::newRow("sends a file along") << QByteArray("with-a-file") << true;
        QTest::newRow("crashes while streaming") << QByteArray("crash-later") << true;
        QTest::newRow("spins while streaming") << QByteArray("spin-later") << true;
        QTest::newRow("writes impossible counters") << QByteArray("lie-counters") << true;
        QTest::newRow("speaks while streaming") << QByteArray("chatter") << true;
        QTest::newRow("finds no sound in it") << QByteArray("unplayable") << false;
    }
    void aHelperThatFailsCostsItsSoundAlone() {
        QFETCH(QByteArray, act);
        QFETCH(bool, helperEnds);
        auto* device = installDevice(standIn());
        // The wait lasts until the device has started its one helper. Its id is then used as a
        // pid.
        QTRY_COMPARE_WITH_TIMEOUT(device->helperIds().size(), size_t(1), 10000);
        const qint64 helper = device->helperIds().front();
        clsSoundManager player;
        QVERIFY(playsToItsEnd(player, fixture(QStringLiteral("fault.wav"), act)));
        QCOMPARE(device->status(StatusItem::Length).result, DeviceResult::NotOpen);
        const auto alive = [helper] {
            // Signal 0 sends nothing and only checks that the process still exists.
            return ::kill(pid_t(helper), 0) == 0;
        };
        // Every act except "unplayable" breaks the protocol and must end the helper. An unplayable
        // answer keeps the protocol, so that helper stays alive.
        if (helperEnds) {
            QTRY_VERIFY_WITH_TIMEOUT(!alive(), 5000);
        } else {
            QVERIFY(alive());
        }
        QVERIFY(playsToItsEnd(player, fixture(QStringLiteral("next.wav"), "tone 300")));
        QCOMPARE(statusOf(*device, StatusItem::Length), qint64(300));
    }

    // Without its helper no sound plays, and the program says so once.
    void noHelperLeavesTheSoundsSilent() {
        SoundHelpers::Options nowhere;
        nowhere.program = m_dir.filePath(QStringLiteral("no-such-helper"));
        const QString tone = fixture(QStringLiteral("tone.wav"), sineWav(300));
        // The whole sequence runs under capture: two plays and the device's teardown must together
        // print exactly one line.
        const QString said = standardErrorOf([&] {
            installDevice(nowhere);
            clsSoundManager player;
            for (int i = 0; i < 2; ++i) {
                QVERIFY(playsToItsEnd(player, tone));
            }
            // The device is destroyed inside the capture, so anything it prints on teardown is
            // checked too.
            replaceProcessSoundDevice(nullptr);
        });
        // The pattern anchors both ends and forbids newlines inside, so a second line from any
        // source fails the match.
        const QRegularExpression oneLine(QStringLiteral(
            "^tst_SdlSoundDevice: no sound helper \\([^\\n]+\\): the sounds stay silent\\n$"));
        QVERIFY2(oneLine.match(said).hasMatch(), qPrintable(said));
    }

    void processDeviceIsTheSoundCardMadeOnce() {
        // Clearing first forces processSoundDevice() to make a new device. The second call must
        // return that same object.
        replaceProcessSoundDevice(nullptr);
        SoundDevice& device = processSoundDevice();
        QVERIFY(dynamic_cast<SdlSoundDevice*>(&device));
        QCOMPARE(&processSoundDevice(), &device);
        replaceProcessSoundDevice(nullptr);
    }

    // A machine without sound output runs silently: every sound reads as done at once. It says
    // so in one line, and nothing of what the libraries would say: ALSA, asked for a card that
    // is not there, writes eight lines of its own.
    void noAudioOutputGivesTheSilentDevice_data() {
        QTest::addColumn<QByteArray>("driver");
        QTest::addColumn<QByteArray>("device");
        QTest::newRow("no such driver") << QByteArray("no-such-driver") << QByteArray();
        QTest::newRow("no such ALSA card")
            << QByteArray("alsa") << QByteArray("hw:CARD=VantrelNoSuchCard");
    }
    void noAudioOutputGivesTheSilentDevice() {
        QFETCH(QByteArray, driver);
        QFETCH(QByteArray, device);
        // The usual driver is saved so it can be restored. The environment is reset before the
        // checks, so a failed check leaves later tests with the usual setting.
        const QByteArray usualDriver = qgetenv("SDL_AUDIODRIVER");
        qputenv("SDL_AUDIODRIVER", driver);
        qputenv("AUDIODEV", device);
        bool cardMade = true;
        std::unique_ptr<SoundDevice> made;
        const QString said = standardErrorOf([&] {
            // Both the direct create() and the fallback run under the same capture, so between
            // them they may print only one line.
            cardMade = SdlSoundDevice::create() != nullptr;
            made = makeSystemSoundDevice();
        });
        qputenv("SDL_AUDIODRIVER", usualDriver);
        qunsetenv("AUDIODEV");
        QVERIFY(!cardMade);
        QVERIFY(dynamic_cast<NullSoundDevice*>(made.get()));
        const QRegularExpression oneLine(QStringLiteral(
            "^tst_SdlSoundDevice: no sound device \\([^\\n]+\\): the sounds stay silent\\n$"));
        QVERIFY2(oneLine.match(said).hasMatch(), qPrintable(said));

        replaceProcessSoundDevice(std::move(made));
        clsSoundManager player;
        QSignalSpy finished(&player, &clsSoundManager::SoundFinished);
        QSignalSpy busy(&player, &clsSoundManager::DeviceBusy);
        // On the silent device each of the three plays finishes at once, giving three
        // SoundFinished signals and no DeviceBusy.
        for (int tick = 0; tick < 3; ++tick) {
            player.PlayMIDIorWAV(fixture(QStringLiteral("tone.wav"), sineWav(5000)));
        }
        player.StopMIDI();
        QCOMPARE(finished.count(), 3);
        QCOMPARE(busy.count(), 0);
        replaceProcessSoundDevice(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestSdlSoundDevice)
#include "tst_SdlSoundDevice.moc"
