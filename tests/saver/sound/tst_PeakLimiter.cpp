#include "sound/PeakLimiter.h"

#include <QList>
#include <QTest>
#include <cmath>
#include <numbers>

using namespace vantrel;

namespace {

constexpr int kRate = 44100;
constexpr int kCeiling = 29000;

/// Stereo frames of a sine of `amplitude`, the same in both channels.
QList<qint16> sine(int frames, int amplitude) {
    QList<qint16> out;
    for (int i = 0; i < frames; ++i) {
        const auto v = qint16(
            std::lround(amplitude * std::sin(2 * std::numbers::pi * 440 * i / double(kRate))));
        out << v << v;
    }
    return out;
}

int peakOf(const QList<qint16>& samples) {
    int peak = 0;
    for (const qint16 s : samples) {
        peak = std::max(peak, std::abs(int(s)));
    }
    return peak;
}

} // namespace

class TestPeakLimiter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Audio that stays under the ceiling once raised comes out exactly raised.
    void quietAudioIsOnlyRaised() {
        PeakLimiter limiter(4.0, kCeiling, kRate / 5);
        QList<qint16> samples = sine(kRate / 10, 3000);
        const QList<qint16> before = samples;
        limiter.process(samples.data(), samples.size() / 2, 2);
        for (qsizetype i = 0; i < samples.size(); ++i) {
            QCOMPARE(samples[i], qint16(before[i] * 4));
        }
    }

    // However loud the input, nothing passes the ceiling, and the loud part stays loud.
    void loudAudioStaysUnderTheCeiling_data() {
        QTest::addColumn<int>("amplitude");
        QTest::addColumn<double>("makeup");
        QTest::newRow("full scale, raised eightfold") << 32767 << 8.0;
        QTest::newRow("just over the ceiling once raised") << 7300 << 4.0;
        QTest::newRow("full scale, not raised") << 32767 << 1.0;
    }
    void loudAudioStaysUnderTheCeiling() {
        QFETCH(int, amplitude);
        QFETCH(double, makeup);
        PeakLimiter limiter(makeup, kCeiling, kRate / 5);
        QList<qint16> samples = sine(kRate / 2, amplitude);
        samples[1] = -32768; // the most negative sample too
        limiter.process(samples.data(), samples.size() / 2, 2);
        QVERIFY(peakOf(samples) <= kCeiling);
        QVERIFY(peakOf(samples) > kCeiling * 9 / 10);
    }

    // After a loud burst the gain comes back over the release time: quiet audio a few release
    // times later is raised in full again, and a reset brings it back at once.
    void theGainComesBackAfterALoudPassage() {
        const int release = kRate / 20;
        PeakLimiter limiter(4.0, kCeiling, release);
        QList<qint16> burst = sine(kRate / 10, 32767);
        limiter.process(burst.data(), burst.size() / 2, 2);
        QList<qint16> soonAfter = sine(release / 4, 3000);
        limiter.process(soonAfter.data(), soonAfter.size() / 2, 2);
        QVERIFY(peakOf(soonAfter) < 12000 * 9 / 10);
        QList<qint16> later = sine(release * 10, 3000);
        limiter.process(later.data(), later.size() / 2, 2);
        const QList<qint16> tail = later.mid(later.size() - 2000);
        QVERIFY(peakOf(tail) >= 11900);

        limiter.process(burst.data(), burst.size() / 2, 2);
        limiter.reset();
        QList<qint16> afterReset = sine(kRate / 100, 3000);
        limiter.process(afterReset.data(), afterReset.size() / 2, 2);
        QVERIFY(peakOf(afterReset) >= 11900);
    }
};

QTEST_APPLESS_MAIN(TestPeakLimiter)
#include "tst_PeakLimiter.moc"
