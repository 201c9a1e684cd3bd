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

} // namespace

// What would be heard, written to a file by SDL's disk audio driver: a wave tone and a MIDI
// note must really sound (a wrong soundfont makes MIDI silent without any error).
class TestSoundOutput : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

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
        const QString sound = m_dir.filePath(name);
        const QString output = m_dir.filePath(name + QStringLiteral(".raw"));
        QVERIFY(writeFile(sound, contents));
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(output));
        {
            auto device = SdlSoundDevice::create();
            QVERIFY(device);
            QCOMPARE(device->open(sound), DeviceResult::Ok);
            QCOMPARE(device->play(), DeviceResult::Ok);
            const auto ended = [&device] {
                const StatusReply position = device->status(StatusItem::Position);
                return position.value == device->status(StatusItem::Length).value;
            };
            QTRY_VERIFY_WITH_TIMEOUT(ended(), 10000);
        } // closing the device closes the output file
        QFile raw(output);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        const int peak = peakOf(raw.readAll());
        if (audible) {
            QVERIFY2(peak > 1000, qPrintable(QStringLiteral("peak %1").arg(peak)));
        } else {
            QCOMPARE(peak, 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestSoundOutput)
#include "tst_SoundOutput.moc"
