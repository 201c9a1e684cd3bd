#include "SoundFixtures.h"
#include "sound/SdlSoundDevice.h"

#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>

using namespace vantrel;
using namespace vantrel::test;

namespace {

// The loudest sample of what the disk driver wrote: 16-bit stereo, as the device opens it.
int peakOf(const QByteArray& raw) {
    int peak = 0;
    for (qsizetype i = 0; i + 1 < raw.size(); i += 2) {
        peak = std::max(peak, std::abs(int(qFromLittleEndian<qint16>(raw.constData() + i))));
    }
    return peak;
}

int fullScaleSamples(const QByteArray& raw) {
    int count = 0;
    for (qsizetype i = 0; i + 1 < raw.size(); i += 2) {
        const int sample = qFromLittleEndian<qint16>(raw.constData() + i);
        count += sample >= 32767 || sample <= -32767 ? 1 : 0;
    }
    return count;
}

} // namespace

// What would be heard, written to a file by SDL's disk audio driver: a wave tone and a MIDI
// note must really sound (a wrong soundfont makes MIDI silent without any error), and MIDI must
// sound at a wave's level without clipping.
class TestSoundOutput : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    /// What the device plays of a sound made by the test, as the disk driver wrote it: 16-bit
    /// stereo samples.
    QByteArray rendered(const QString& name, const QByteArray& contents) {
        const QString sound = m_dir.filePath(name);
        const QString output = m_dir.filePath(name + QStringLiteral(".raw"));
        if (!writeFile(sound, contents)) {
            qWarning("cannot write %s", qPrintable(sound));
            return {};
        }
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(output));
        {
            auto device = SdlSoundDevice::create();
            if (!device || device->open(sound) != DeviceResult::Ok ||
                device->play() != DeviceResult::Ok) {
                qWarning("cannot play %s", qPrintable(sound));
                return {};
            }
            const auto ended = [&device] {
                const StatusReply position = device->status(StatusItem::Position);
                return position.value == device->status(StatusItem::Length).value;
            };
            if (!QTest::qWaitFor(ended, 20000)) {
                qWarning("%s did not end", qPrintable(sound));
                return {};
            }
        } // closing the device closes the output file
        QFile raw(output);
        return raw.open(QIODevice::ReadOnly) ? raw.readAll() : QByteArray();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        qputenv("SDL_AUDIODRIVER", "disk");
    }

    void soundReachesTheOutput_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("audible");
        QTest::newRow("wave tone") << "tone.wav" << sineWav(400) << true;
        QTest::newRow("silent wave") << "silence.wav" << sineWav(400, 440, 0) << false;
        QTest::newRow("MIDI note") << "note.mid" << noteMidi(1) << true;
    }

    void soundReachesTheOutput() {
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QFETCH(bool, audible);
        const QByteArray output = rendered(name, contents);
        QVERIFY(!output.isEmpty());
        const int peak = peakOf(output);
        if (audible) {
            QVERIFY2(peak > 1000, qPrintable(QStringLiteral("peak %1").arg(peak)));
        } else {
            QCOMPARE(peak, 0);
        }
    }

    // The loudest General MIDI piece never reaches full scale, and an ordinary one sounds about
    // as loud as a wave chime.
    void midiNeitherClipsNorFadesBesideAWaveChime() {
        const QByteArray loud = rendered(QStringLiteral("loud.mid"), loudMidi(6));
        QVERIFY(!loud.isEmpty());
        const int fullScale = fullScaleSamples(loud);
        QVERIFY2(fullScale == 0, qPrintable(QStringLiteral("%1 samples at full scale of %2")
                                                .arg(fullScale)
                                                .arg(loud.size() / 2)));
        const int chime = peakOf(rendered(QStringLiteral("chime.wav"), sineWav(800, 880, 8000)));
        const int melody = peakOf(rendered(QStringLiteral("melody.mid"), melodyMidi()));
        QVERIFY2(melody > chime / 2 && melody < chime * 2,
                 qPrintable(QStringLiteral("melody %1, chime %2").arg(melody).arg(chime)));
        QVERIFY(peakOf(loud) > melody);
    }
};

QTEST_GUILESS_MAIN(TestSoundOutput)
#include "tst_SoundOutput.moc"
