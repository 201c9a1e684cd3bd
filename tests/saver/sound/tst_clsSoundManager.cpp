/*
 * Drives clsSoundManager against a RecordingSoundDevice installed as the process's sound device,
 * and checks the exact sequence of device commands and emitted events that each call produces.
 * init installs a fresh device and player before every test, and recordEvents appends
 * SoundFinished and DeviceBusy to the same command list, so the expected lists interleave both.
 * Each test presets the device's open flag, position, length, unplayable paths or breaking
 * command, calls one player method and compares the record. The device belongs to the process, so
 * a second player made in a test acts on the same device and record.
 */
#include "RecordingSoundDevice.h"
#include "sound/clsSoundManager.h"

#include <QSignalSpy>
#include <QTest>

using namespace vantrel;
using vantrel::test::RecordingSoundDevice;

namespace {

// With nothing open every query is refused, and each refusal is followed by a close.
QStringList closedStatusQueries() {
    // Six entries, which PlayMIDIorWAV sends when the device holds nothing: position, length and
    // length again, each refused and each followed by a close.
    const QString close = QStringLiteral("close");
    return {QStringLiteral("status position"), close, QStringLiteral("status length"), close,
            QStringLiteral("status length"),   close};
}

// The same three queries when a sound is open; nothing is refused, so no close follows.
QStringList playingStatusQueries() {
    return {QStringLiteral("status position"), QStringLiteral("status length"),
            QStringLiteral("status length")};
}

// SoundFinished is emitted before the old sound is closed, then the new path is opened and played.
QStringList startOf(const QString& path) {
    return {QStringLiteral("SoundFinished"), QStringLiteral("close"),
            QStringLiteral("open ") + path, QStringLiteral("play")};
}

} // namespace

class TestSoundManager : public QObject {
    Q_OBJECT

private:
    // The device itself is owned by the process's device slot after init; this pointer only
    // presets and reads it, and is not valid once cleanup empties the slot.
    RecordingSoundDevice* m_device = nullptr;
    std::unique_ptr<clsSoundManager> m_player;

    // Writes the events into the command record, so their order against the commands shows.
    void recordEvents(clsSoundManager& player) {
        // Sender and receiver share a thread, so each lambda runs inside the emit and its entry
        // lands between the commands sent before and after it.
        connect(&player, &clsSoundManager::SoundFinished, this,
                [this] { m_device->commands.append(QStringLiteral("SoundFinished")); });
        connect(&player, &clsSoundManager::DeviceBusy, this,
                [this] { m_device->commands.append(QStringLiteral("DeviceBusy")); });
    }

private Q_SLOTS:
    // The device is moved into the process slot before the player is made, and the player gets its
    // event hooks before any test calls it.
    void init() {
        auto device = std::make_unique<RecordingSoundDevice>();
        m_device = device.get();
        replaceProcessSoundDevice(std::move(device));
        m_player = std::make_unique<clsSoundManager>();
        recordEvents(*m_player);
    }

    void cleanup() {
        m_player.reset();
        replaceProcessSoundDevice(nullptr);
    }

    // A fresh device holds nothing, so all three queries are refused; the player treats the last
    // sound as finished, starts the new one and leaves the device open.
    void firstPlayWithNothingOpenFinishesThenStarts() {
        m_player->PlayMIDIorWAV(QStringLiteral("/sounds/a.wav"));
        QCOMPARE(m_device->commands,
                 closedStatusQueries() + startOf(QStringLiteral("/sounds/a.wav")));
        QVERIFY(m_device->isOpen);
    }

    // Position 1500 of 4000 means the sound is still running: the player only emits DeviceBusy,
    // sends no close or open, and the sound stays open.
    void playWhileSoundPlaysOnlyReportsBusy() {
        m_device->setPlaying(1500, 4000);
        m_player->PlayMIDIorWAV(QStringLiteral("/sounds/b.mid"));
        QCOMPARE(m_device->commands, playingStatusQueries() << QStringLiteral("DeviceBusy"));
        QVERIFY(m_device->isOpen);
    }

    // Two ways a sound counts as over: the position has reached the length (4000 of 4000), or the
    // length reads 0, which ends it even at position 25.
    void playAfterEndFinishesClosesAndStartsNext_data() {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<qint64>("length");
        QTest::newRow("at its end") << qint64(4000) << qint64(4000);
        QTest::newRow("length reads 0") << qint64(25) << qint64(0);
    }

    void playAfterEndFinishesClosesAndStartsNext() {
        QFETCH(qint64, position);
        QFETCH(qint64, length);
        m_device->setPlaying(position, length);
        m_player->PlayMIDIorWAV(QStringLiteral("/sounds/next.wav"));
        QCOMPARE(m_device->commands,
                 playingStatusQueries() + startOf(QStringLiteral("/sounds/next.wav")));
    }

    // The path goes to the device as it stands: no quoting, nothing read as a command.
    void pathIsHandedOverUntouched_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("blanks") << QStringLiteral("/home/me/My Sounds/rain on roof.wav");
        QTest::newRow("letters") << QStringLiteral("/home/me/Klänge/Grüße 音楽.mid");
        QTest::newRow("double quote") << QStringLiteral("/home/me/say \"hi\".wav");
        QTest::newRow("command inside") << QStringLiteral("/x/a.wav\" Alias MIDIFile");
        QTest::newRow("empty entry") << QString();
    }

    // The first eight entries are the six closed-device queries, SoundFinished and the close, so
    // only the open and play after them carry the path.
    void pathIsHandedOverUntouched() {
        QFETCH(QString, path);
        m_player->PlayMIDIorWAV(path);
        QCOMPARE(m_device->commands.mid(8),
                 QStringList({QStringLiteral("open ") + path, QStringLiteral("play")}));
    }

    // mid(6) skips the closed-device queries; the close after play shows that a refused play is
    // recovered. The next call then sends exactly what a first call on a closed device sends.
    void unplayableFileLeavesDeviceClosedAndNextPlays() {
        const QString missing = QStringLiteral("/sounds/missing.wav");
        m_device->unplayable.insert(missing);
        m_player->PlayMIDIorWAV(missing);
        QCOMPARE(m_device->commands.mid(6),
                 startOf(missing) << QStringLiteral("close")); // the refused play closes
        QVERIFY(!m_device->isOpen);

        m_device->commands.clear();
        m_player->PlayMIDIorWAV(QStringLiteral("/sounds/ok.wav"));
        QCOMPARE(m_device->commands,
                 closedStatusQueries() + startOf(QStringLiteral("/sounds/ok.wav")));
        QVERIFY(m_device->isOpen);
    }

    // Either way the device ends closed; when nothing is open, the first close is refused and a
    // second one follows.
    void stopMidi_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("sound open") << true << QStringList{QStringLiteral("close")};
        QTest::newRow("nothing open, refused close is recovered")
            << false << QStringList{QStringLiteral("close"), QStringLiteral("close")};
    }

    void stopMidi() {
        QFETCH(bool, open);
        QFETCH(QStringList, commands);
        m_device->isOpen = open;
        m_player->StopMIDI();
        QCOMPARE(m_device->commands, commands);
        QVERIFY(!m_device->isOpen);
    }

    // Unlike PlayMIDIorWAV, previewing sends no status queries and no close, and emits no
    // SoundFinished.
    void previewSoundOnlyOpensAndPlays() {
        m_player->PreviewSound(QStringLiteral("/sounds/p.mid"));
        QCOMPARE(m_device->commands,
                 QStringList({QStringLiteral("open /sounds/p.mid"), QStringLiteral("play")}));
    }

    // Length is 3000 when open, so 700 still plays and 3000 is the end. PreviewStatus asks for the
    // length once, where PlayMIDIorWAV asks twice, and it never emits DeviceBusy.
    void previewStatus_data() {
        QTest::addColumn<bool>("open");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<QStringList>("commands");
        const QString pos = QStringLiteral("status position");
        const QString len = QStringLiteral("status length");
        const QString close = QStringLiteral("close");
        const QString finished = QStringLiteral("SoundFinished");
        QTest::newRow("nothing open")
            << false << qint64(0) << QStringList{pos, close, len, close, finished};
        QTest::newRow("playing") << true << qint64(700) << QStringList{pos, len};
        QTest::newRow("at its end") << true << qint64(3000) << QStringList{pos, len, finished};
    }

    void previewStatus() {
        QFETCH(bool, open);
        QFETCH(qint64, position);
        QFETCH(QStringList, commands);
        m_device->isOpen = open;
        m_device->position = position;
        m_device->length = open ? 3000 : 0;
        for (int poll = 0; poll < 2; ++poll) { // the same answer at every poll
            m_device->commands.clear();
            m_player->PreviewStatus();
            QCOMPARE(m_device->commands, commands);
        }
    }

    // Figures past 16 bits: a 40-minute piece plays to its end, and one poll after it the next
    // piece starts. Held in 16 bits, 2,334,464 ms would read as the end (both wrap to -24832).
    void longSoundPlaysToItsEnd_data() {
        QTest::addColumn<qint64>("position");
        QTest::addColumn<bool>("busy");
        QTest::newRow("just started") << qint64(0) << true;
        // 32768 is the first value past the signed 16-bit range.
        QTest::newRow("past 32767 ms") << qint64(32768) << true;
        QTest::newRow("one 16-bit wrap short of the end") << qint64(2'334'464) << true;
        QTest::newRow("a millisecond short") << qint64(2'399'999) << true;
        QTest::newRow("at its end") << qint64(2'400'000) << false;
    }

    // The length is 40 minutes, 2,400,000 ms, so only the row at 2,400,000 finishes and opens the
    // next file; every earlier row emits DeviceBusy alone.
    void longSoundPlaysToItsEnd() {
        QFETCH(qint64, position);
        QFETCH(bool, busy);
        m_device->setPlaying(position, 40 * 60 * 1000);
        QSignalSpy busySpy(m_player.get(), &clsSoundManager::DeviceBusy);
        QSignalSpy finishedSpy(m_player.get(), &clsSoundManager::SoundFinished);
        m_player->PlayMIDIorWAV(QStringLiteral("/sounds/next.mid"));
        QCOMPARE(busySpy.count(), busy ? 1 : 0);
        QCOMPARE(finishedSpy.count(), busy ? 0 : 1);
        QCOMPARE(m_device->commands.contains(QStringLiteral("open /sounds/next.mid")), !busy);
    }

    // The loop polls every 2000 ms from 0 to 2,398,000, which is 2,400,000 / 2000 = 1200 calls,
    // all busy. The call at the exact length then starts the next file.
    void longSoundRotationMovesOnAfterItsEnd() {
        const qint64 length = 40 * 60 * 1000;
        m_device->setPlaying(0, length);
        QSignalSpy busySpy(m_player.get(), &clsSoundManager::DeviceBusy);
        for (; m_device->position < length; m_device->position += 2000) { // the 2 s poll
            m_player->PlayMIDIorWAV(QStringLiteral("/sounds/next.wav"));
        }
        QCOMPARE(busySpy.count(), int(length / 2000));
        QVERIFY(!m_device->commands.contains(QStringLiteral("SoundFinished")));
        m_device->position = length;
        m_player->PlayMIDIorWAV(QStringLiteral("/sounds/next.wav"));
        QCOMPARE(m_device->commands.last(4), startOf(QStringLiteral("/sounds/next.wav")));
    }

    // One device per process: a second player sees and closes what the first one opened.
    void playersShareTheProcessDevice() {
        clsSoundManager dialogPlayer;
        recordEvents(dialogPlayer);
        m_player->PlayMIDIorWAV(QStringLiteral("/sounds/a.wav"));
        m_device->setPlaying(10, 5000);
        m_device->commands.clear();
        // Position 10 of 5000 is still playing, so PreviewStatus sends only the two queries.
        // StopMIDI then closes the sound the other player opened, with a single close because it
        // was open.
        dialogPlayer.PreviewStatus();
        dialogPlayer.StopMIDI();
        QCOMPARE(m_device->commands,
                 QStringList({QStringLiteral("status position"), QStringLiteral("status length"),
                              QStringLiteral("close")}));
        QVERIFY(!m_device->isOpen);
    }

    // A device call that breaks down (not a refusal) reaches the caller, offset as a failure
    // passed on by a component, except from PreviewStatus, which passes it on as it is.
    void brokenDeviceCallReachesCaller_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("breaking");
        QTest::addColumn<int>("number");
        // Failures from play, preview and stop are shifted by kComponentErrorBase; PreviewStatus
        // keeps DeviceIoError unchanged.
        const int passedOn = failure::DeviceIoError + clsSoundManager::kComponentErrorBase;
        QTest::newRow("play: status") << "play"
                                      << "status length" << passedOn;
        QTest::newRow("play: play") << "play"
                                    << "play" << passedOn;
        QTest::newRow("preview: open") << "preview"
                                       << "open /s.wav" << passedOn;
        QTest::newRow("stop: close") << "stop"
                                     << "close" << passedOn;
        QTest::newRow("status: status") << "status"
                                        << "status position" << int(failure::DeviceIoError);
    }

    void brokenDeviceCallReachesCaller() {
        QFETCH(QString, operation);
        QFETCH(QString, breaking);
        QFETCH(int, number);
        // A length of 0 reads as finished, so PlayMIDIorWAV goes past its queries to open and
        // play, and each row's breaking command is reached.
        m_device->setPlaying(0, 0);
        m_device->breakingCommand = breaking;
        try {
            if (operation == QLatin1String("play")) {
                m_player->PlayMIDIorWAV(QStringLiteral("/s.wav"));
            } else if (operation == QLatin1String("preview")) {
                m_player->PreviewSound(QStringLiteral("/s.wav"));
            } else if (operation == QLatin1String("stop")) {
                m_player->StopMIDI();
            } else {
                m_player->PreviewStatus();
            }
            QFAIL("the failure did not reach the caller");
        } catch (const Failure& f) {
            QCOMPARE(f.number(), number);
            // Both forms carry DeviceIoError's description; the offset changes only the number.
            QCOMPARE(f.description(), failureDescription(failure::DeviceIoError));
        }
    }

    // A failure thrown by a SoundFinished handler inside PlayMIDIorWAV reaches the caller with its
    // own number and is not offset as a device failure.
    void ownersFailureIsNotTakenForTheDevices() {
        connect(m_player.get(), &clsSoundManager::SoundFinished, this,
                [] { throw Failure(failure::ObjectNotSet); });
        try {
            m_player->PlayMIDIorWAV(QStringLiteral("/s.wav"));
            QFAIL("the handler's failure did not reach the caller");
        } catch (const Failure& f) {
            QCOMPARE(f.number(), failure::ObjectNotSet);
        }
    }

    // A close that breaks while recovering from a refused query is swallowed, and PreviewStatus
    // still ends with SoundFinished.
    void brokenCloseDuringRecoveryIsIgnored() {
        m_device->breakingCommand = QStringLiteral("close");
        m_player->PreviewStatus(); // nothing open: both queries are refused and recovered
        QCOMPARE(m_device->commands.last(), QStringLiteral("SoundFinished"));
    }
};

QTEST_GUILESS_MAIN(TestSoundManager)
#include "tst_clsSoundManager.moc"
