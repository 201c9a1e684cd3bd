/*
 * Checks the transition catalogue and its renderer. Every effect number must map to its own family
 * and variant. Families that reveal the frame cell by cell must give each cell a share below 1.
 * Rendering at progress 0 and 1 must return exactly the outgoing and incoming picture. Two
 * generated pictures with clearly different channels serve as the outgoing and incoming frame, so
 * a mean channel distance can tell which one a frame is closer to. Further tests paint through a
 * `Transition` object and a `QPainter` and compare the result with `renderTransitionFrame`, then
 * check easing and duration values.
 */
#include "display/Transition.h"
#include "display/TransitionCatalogue.h"

#include <QPainter>
#include <QTest>
#include <cmath>
#include <set>
#include <string>

using namespace vantrel;

namespace {

// Every test frame has this size. The painter-offset test pads it by 20x12, which leaves a magenta
// border around where the frame is drawn.
const QSize kSize(160, 90);

// Red-heavy picture: red runs 200..249 and repeats every 50 columns, green equals the row (0..89),
// and blue stays 20. For example, pixel (55, 10) is (205, 10, 20).
QImage outgoing() {
    QImage image(kSize, QImage::Format_RGB32);
    for (int y = 0; y < kSize.height(); ++y)
        for (int x = 0; x < kSize.width(); ++x)
            image.setPixel(x, y, qRgb(200 + x % 50, y, 20));
    return image;
}

// Blue-heavy picture: red stays 10, green runs 60..99 in diagonal stripes, and blue falls from 220
// at the top to 131 at the bottom. Every channel differs from the outgoing picture, so the
// distance to each one is meaningful.
QImage incoming() {
    QImage image(kSize, QImage::Format_RGB32);
    for (int y = 0; y < kSize.height(); ++y)
        for (int x = 0; x < kSize.width(); ++x)
            image.setPixel(x, y, qRgb(10, 60 + (x + y) % 40, 220 - y));
    return image;
}

/// Mean difference per channel between two images of the same size.
double distance(const QImage& a, const QImage& b) {
    // Sums the absolute red, green and blue differences over all pixels, then divides by three
    // times the pixel count, so the result lies in 0..255. At (0, 0) the two test pictures differ
    // by 190 + 60 + 200 = 450, which is 150 per channel.
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

} // namespace

class TransitionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Numbers 0..effectCount()-1 must each give a variant inside its family's range. The set of
    // (family name, variant) pairs must be as large as the number count, so no two numbers share
    // an effect. At least 25 families must appear.
    void everyNumberIsADistinctEffect() {
        std::set<std::pair<std::string, int>> effects;
        std::set<std::string> families;
        for (int number = 0; number < effectCount(); ++number) {
            const EffectChoice choice = effectFor(number);
            QVERIFY(choice.variant >= 0 && choice.variant < choice.family->variants);
            effects.emplace(choice.family->name, choice.variant);
            families.insert(choice.family->name);
        }
        QCOMPARE(effects.size(), std::size_t(effectCount()));
        QVERIFY(families.size() >= 25);
    }

    void cellOrdersCoverTheirGrid() {
        // The cell painter looks up one share per cell, row by row, and shows a cell once the
        // progress passes it: every cell must have one, below 1 so that the end shows them all.
        for (int number = 0; number < effectCount(); ++number) {
            const EffectChoice choice = effectFor(number);
            if (!choice.family->cellOrder)
                continue;
            // The sizes include a portrait frame and a 3x2 frame, so the grid must keep at least
            // one column and one row even when the frame is tiny.
            for (const QSize size : {kSize, QSize(1920, 1080), QSize(90, 160), QSize(3, 2)}) {
                const CellOrder cells = choice.family->cellOrder(choice.variant, size);
                const QString where = QStringLiteral("%1 %2 at %3x%4")
                                          .arg(QLatin1String(choice.family->name))
                                          .arg(choice.variant)
                                          .arg(size.width())
                                          .arg(size.height());
                QVERIFY2(cells.columns > 0 && cells.rows > 0, qPrintable(where));
                // Casts to `std::size_t` before multiplying, so the count of shares is compared
                // with columns times rows without mixing signed and unsigned types.
                QVERIFY2(cells.order.size() == std::size_t(cells.columns) * cells.rows,
                         qPrintable(where));
                for (const float share : cells.order)
                    QVERIFY2(share >= 0.0f && share < 1.0f, qPrintable(where));
            }
        }
    }

    void numbersOutsideTheRangeFallBackOnTheFirstEffect() {
        // Both one below the range and one past its end must resolve to the same choice as number
        // 0. This comparison needs `EffectChoice` to support `==`.
        QCOMPARE(effectFor(-1), effectFor(0));
        QCOMPARE(effectFor(effectCount()), effectFor(0));
    }

    void frames_data() {
        QTest::addColumn<int>("number");
        for (int number = 0; number < effectCount(); ++number) {
            const EffectChoice choice = effectFor(number);
            // Each row is named by its number, family name and variant, so a failing row names the
            // effect behind it.
            QTest::addRow("%d %s %d", number, choice.family->name, choice.variant) << number;
        }
    }

    void frames() {
        QFETCH(int, number);
        const QImage from = outgoing();
        const QImage to = incoming();
        // The ends must match exactly: progress 0 gives the outgoing picture and progress 1 gives
        // the incoming one.
        QCOMPARE(renderTransitionFrame(number, from, to, 0.0), from);
        QCOMPARE(renderTransitionFrame(number, from, to, 1.0), to);
        const QImage middle = renderTransitionFrame(number, from, to, 0.5);
        QVERIFY2(middle != from && middle != to, "half way shows a mix");
        const QImage early = renderTransitionFrame(number, from, to, 0.1);
        const QImage late = renderTransitionFrame(number, from, to, 0.9);
        // At progress 0.1 the frame must be closer to the outgoing picture, and at 0.9 closer to
        // the incoming one, measured by mean channel distance.
        QVERIFY2(distance(early, from) < distance(early, to), "early frames look like the old");
        QVERIFY2(distance(late, to) < distance(late, from), "late frames look like the new");
    }

    void patternsAreTheSameEveryTime() {
        // Rendering twice with the same number, pictures and progress must give identical images,
        // so the random patterns of these effects do not change between calls.
        for (const int number : {6, 7, 26}) { // random blocks, dissolve, random bars
            const QImage first = renderTransitionFrame(number, outgoing(), incoming(), 0.4);
            QCOMPARE(renderTransitionFrame(number, outgoing(), incoming(), 0.4), first);
        }
    }

    // One `Transition` paints into the same target again and again, and each result must equal a
    // fresh render at that progress. This holds even after the step from 0.61 back to 0.3, so
    // whatever the effect keeps from its previous frame must not leak into a later or earlier one.
    void dissolveCarriesOnFromItsLastFrame() {
        const QImage from = outgoing();
        const QImage to = incoming();
        const Transition transition(7, kSize);
        QImage target(kSize, QImage::Format_RGB32);
        // Returns `target` by value, so each comparison sees the picture as it stood right after
        // that paint.
        const auto paintAt = [&](double t) {
            QPainter painter(&target);
            transition.paint(painter, from, to, t);
            painter.end();
            return target;
        };
        for (const double t : {0.2, 0.6, 0.61, 0.3, 0.9})
            QCOMPARE(paintAt(t), renderTransitionFrame(7, from, to, t));
    }

    void pixelEffectsLandWhereThePainterPoints_data() {
        QTest::addColumn<int>("number");
        // Effects that write pixels directly rather than drawing through the painter; 7 and 26 are
        // the dissolve and random bars named above.
        for (const int number : {7, 35, 62, 21, 48, 26, 53, 54}) {
            const EffectChoice choice = effectFor(number);
            QTest::addRow("%d %s %d", number, choice.family->name, choice.variant) << number;
        }
    }

    void pixelEffectsLandWhereThePainterPoints() {
        // Effects that write pixels themselves must honour the painter's offset and clip as
        // drawing would: in a larger picture, moved, and with a clip that cuts the frame.
        QFETCH(int, number);
        const QImage expected = renderTransitionFrame(number, outgoing(), incoming(), 0.45);
        const QPoint at(7, 5);
        for (const bool clipped : {false, true}) {
            // The page is larger than the frame and filled magenta, so any pixel written outside
            // the frame's place stays visible as a change.
            QImage page(kSize + QSize(20, 12), QImage::Format_RGB32);
            page.fill(Qt::magenta);
            QPainter painter(&page);
            painter.translate(at);
            // The left half of the frame, in frame coordinates, because the painter is already
            // translated by `at`.
            const QRect kept(0, 0, kSize.width() / 2, kSize.height());
            if (clipped)
                painter.setClipRect(kept);
            Transition(number, kSize).paint(painter, outgoing(), incoming(), 0.45);
            painter.end();
            const QRect shown = clipped ? kept : QRect(QPoint(0, 0), kSize);
            // Compares the region the painter showed, moved by `at` on the page, with the same
            // region of the reference frame rendered at 0.45.
            QCOMPARE(page.copy(shown.translated(at)), expected.copy(shown));
            // The pixel just above and left of the origin, and the one just past the shown corner,
            // must stay magenta. When clipped, that corner is (79, 89) + (7, 5) + (1, 1) = (87,
            // 95); when not clipped it is (167, 95). Both lie inside the 180x102 page.
            QCOMPARE(page.pixel(at - QPoint(1, 1)), QColor(Qt::magenta).rgb());
            QCOMPARE(page.pixel(at + shown.bottomRight() + QPoint(1, 1)),
                     QColor(Qt::magenta).rgb());
        }
    }

    void easing() {
        // Progress outside 0..1 is clamped. The curve passes through 0, 0.5 and 1, lies below
        // linear at 0.1 and above it at 0.9, and never decreases across 100 steps.
        QCOMPARE(easedProgress(-0.5), 0.0);
        QCOMPARE(easedProgress(0.0), 0.0);
        QCOMPARE(easedProgress(0.5), 0.5);
        QCOMPARE(easedProgress(1.0), 1.0);
        QCOMPARE(easedProgress(3.0), 1.0);
        QVERIFY(easedProgress(0.1) < 0.1);
        QVERIFY(easedProgress(0.9) > 0.9);
        double previous = 0;
        for (int i = 1; i <= 100; ++i) {
            const double now = easedProgress(i / 100.0);
            QVERIFY(now >= previous);
            previous = now;
        }
    }

    void duration_data() {
        QTest::addColumn<int>("speed");
        QTest::addColumn<int>("ms");
        // The rows fit 6000 / speed: 6 gives 1000, 12 gives 500, and 1 gives 6000. A speed of 0 or
        // below gives the 1000 ms default. A huge speed, where 6000 / 32767 would round to 0, is
        // held at 100 ms.
        QTest::newRow("the saver's 6") << 6 << 1000;
        QTest::newRow("twice as fast") << 12 << 500;
        QTest::newRow("slowest") << 1 << 6000;
        QTest::newRow("zero means the usual") << 0 << 1000;
        QTest::newRow("negative means the usual") << -4 << 1000;
        QTest::newRow("very fast stays visible") << 32767 << 100;
    }

    void duration() {
        QFETCH(int, speed);
        QFETCH(int, ms);
        QCOMPARE(transitionDurationMs(speed), ms);
    }

    void framesOfAnotherSizeShowTheEndPicture() {
        // A transition prepared for one size never reads past the frames of another.
        const Transition transition(7, QSize(40, 30));
        QImage target(kSize, QImage::Format_RGB32);
        QPainter painter(&target);
        transition.paint(painter, outgoing(), incoming(), 0.5);
        painter.end();
        QCOMPARE(target, incoming());
    }
};

QTEST_GUILESS_MAIN(TransitionsTest)
#include "tst_Transitions.moc"
