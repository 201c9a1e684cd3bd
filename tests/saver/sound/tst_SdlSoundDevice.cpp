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
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace vantrel;
using namespace vantrel::test;

// The real mixer on SDL's dummy audio driver, which consumes sound at the pace of a card.
class TestSdlSoundDevice : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    qint64 m_now = 0;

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
        std::fflush(stderr);
        const int saved = ::dup(STDERR_FILENO);
        ::dup2(file.handle(), STDERR_FILENO);
        step();
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        file.seek(0);
        return QString::fromLocal8Bit(file.readAll());
    }

    static qint64 statusOf(SoundDevice& device, StatusItem item) {
        const StatusReply reply = device.status(item);
        return reply.result == DeviceResult::Ok ? reply.value : -1;
    }

    std::unique_ptr<SdlSoundDevice> makeDevice(bool ownClock = false) {
        auto device =
            ownClock ? SdlSoundDevice::create([this] { return m_now; }) : SdlSoundDevice::create();
        if (!device) {
            qFatal("no audio through the dummy driver");
        }
        return device;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void waveReportsItsLengthAndPlaysToItsEnd() {
        auto device = makeDevice();
        QCOMPARE(device->open(fixture(QStringLiteral("tone.wav"), sineWav(600))), DeviceResult::Ok);
        QCOMPARE(statusOf(*device, StatusItem::Length), qint64(600));
        QCOMPARE(statusOf(*device, StatusItem::Position), qint64(0));
        QCOMPARE(device->play(), DeviceResult::Ok);
        QVERIFY(statusOf(*device, StatusItem::Position) < 600);
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(*device, StatusItem::Position), qint64(600), 10000);
        QCOMPARE(device->close(), DeviceResult::Ok);
    }

    // FluidSynth tells neither figure: the length comes from the file, the position from the
    // clock, and the sound counts as ended when the clock reaches its length, reverb or not.
    void midiIsTimedByItsTempoMapAndTheClock() {
        auto device = makeDevice(true);
        QCOMPARE(device->open(fixture(QStringLiteral("note.mid"), noteMidi(40))), DeviceResult::Ok);
        QCOMPARE(statusOf(*device, StatusItem::Length), qint64(20000));
        m_now = 1'000'000;
        QCOMPARE(device->play(), DeviceResult::Ok);
        m_now += 7500;
        QCOMPARE(statusOf(*device, StatusItem::Position), qint64(7500));
        m_now += 12500;
        QCOMPARE(statusOf(*device, StatusItem::Position), qint64(20000));
        m_now += 5000;
        QCOMPARE(statusOf(*device, StatusItem::Position), qint64(20000));
    }

    void midiEndsByTheRealClock() {
        auto device = makeDevice();
        QCOMPARE(device->open(fixture(QStringLiteral("short.mid"), noteMidi(1))), DeviceResult::Ok);
        QCOMPARE(device->play(), DeviceResult::Ok);
        QTRY_COMPARE_WITH_TIMEOUT(statusOf(*device, StatusItem::Position), qint64(500), 10000);
    }

    void commandsFollowTheOpenSound() {
        auto device = makeDevice();
        QCOMPARE(device->play(), DeviceResult::NotOpen);
        QCOMPARE(device->status(StatusItem::Length).result, DeviceResult::NotOpen);
        QCOMPARE(device->close(), DeviceResult::NotOpen);
        const QString tone = fixture(QStringLiteral("tone.wav"), sineWav(300));
        QCOMPARE(device->open(tone), DeviceResult::Ok);
        QCOMPARE(device->open(tone), DeviceResult::AlreadyOpen);
        QCOMPARE(device->close(), DeviceResult::Ok);
        QCOMPARE(device->status(StatusItem::Position).result, DeviceResult::NotOpen);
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
        // Headers that lie: refused before the mixer's decoders see them.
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
        QTest::newRow("module's bytes") << file << "song.mod" << QByteArray("M.K.").repeated(500);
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
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        }
        auto* device = makeDevice().release();
        replaceProcessSoundDevice(std::unique_ptr<SoundDevice>(device));
        clsSoundManager player;
        QSignalSpy finished(&player, &clsSoundManager::SoundFinished);

        const auto isFree = [&] {
            const auto before = finished.count();
            player.PreviewStatus();
            return finished.count() > before;
        };

        player.PlayMIDIorWAV(path);
        QTRY_VERIFY_WITH_TIMEOUT(isFree(), 10000);

        finished.clear();
        player.PlayMIDIorWAV(fixture(QStringLiteral("good.wav"), sineWav(5000)));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(statusOf(*device, StatusItem::Length), qint64(5000));
        player.StopMIDI();
        replaceProcessSoundDevice(nullptr);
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
        const QString path = fixture(name, midi ? noteMidi(20) : sineWav(5000));
        auto* device = makeDevice().release();
        replaceProcessSoundDevice(std::unique_ptr<SoundDevice>(device));
        clsSoundManager player;
        player.PlayMIDIorWAV(path);
        QCOMPARE(statusOf(*device, StatusItem::Length), midi ? qint64(10000) : qint64(5000));
        QVERIFY(statusOf(*device, StatusItem::Position) < 5000);
        replaceProcessSoundDevice(nullptr);
    }

    // A name that is not valid UTF-8 reaches the mixer with its exact bytes.
    void nameThatIsNotUtf8Plays() {
        const QString path = writeRawFile(m_dir.path(), "Kl\xE4nge \xFF.wav", sineWav(5000));
        QVERIFY(!path.isEmpty());
        auto device = makeDevice();
        QCOMPARE(device->open(path), DeviceResult::Ok);
        QCOMPARE(statusOf(*device, StatusItem::Length), qint64(5000));
        QCOMPARE(device->close(), DeviceResult::Ok);
    }

    void processDeviceIsTheSoundCardMadeOnce() {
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
        const QByteArray usualDriver = qgetenv("SDL_AUDIODRIVER");
        qputenv("SDL_AUDIODRIVER", driver);
        qputenv("AUDIODEV", device);
        bool cardMade = true;
        std::unique_ptr<SoundDevice> made;
        const QString said = standardErrorOf([&] {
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
