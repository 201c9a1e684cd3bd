/*
 * Tests the geometry used to show pictures. This covers fitting a picture into a view while
 * keeping its shape, twip and pixel conversion, choosing a decode size for rotated pictures, a
 * memory limit, and building a frame with background bars or a blurred fill. It also covers
 * pairing two upright pictures side by side, and the framings and step interval of the slow zoom
 * move. Most helpers are pure functions checked row by row. The frame tests read single pixel
 * colours at places whose position follows from the fitted rectangle.
 */
#include "decodehelper/PictureDecoder.h"
#include "display/ViewGeometry.h"

#include <QTest>

using namespace vantrel;

using Turn = QImageIOHandler::Transformations;
// Registers the transformation flags as a metatype so they can be a column in the data-driven
// decode test.
Q_DECLARE_METATYPE(Turn)

class ViewGeometryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fit_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<QRect>("expected");
        // The picture is scaled by 1080 / 4000 = 0.27 to 1620x1080 and centred, leaving (1920 -
        // 1620) / 2 = 150 on each side.
        QTest::newRow("wide picture, bars above and below")
            << QSize(6000, 4000) << QSize(1920, 1080) << QRect(150, 0, 1620, 1080);
        // Here the scale is 600 / 2000 = 0.3, giving 300x600 centred at x = (800 - 300) / 2 = 250.
        QTest::newRow("tall picture, bars at the sides")
            << QSize(1000, 2000) << QSize(800, 600) << QRect(250, 0, 300, 600);
        // The picture is enlarged by 4 to 400x200, and y = (400 - 200) / 2 = 100, so fitting also
        // grows pictures.
        QTest::newRow("small picture grows to fit")
            << QSize(100, 50) << QSize(400, 400) << QRect(0, 100, 400, 200);
        QTest::newRow("same shape fills the view")
            << QSize(640, 480) << QSize(320, 240) << QRect(0, 0, 320, 240);
        // The height would scale to 0.01 but is kept at 1 pixel. It is centred at (100 - 1) / 2 =
        // 49 in integers.
        QTest::newRow("a sliver keeps one pixel")
            << QSize(10000, 1) << QSize(100, 100) << QRect(0, 49, 100, 1);
        // An empty view or an empty picture gives a null rectangle rather than a zero-sized one.
        QTest::newRow("empty view") << QSize(100, 100) << QSize(0, 0) << QRect();
        QTest::newRow("empty picture") << QSize() << QSize(100, 100) << QRect();
    }

    void fit() {
        QFETCH(QSize, picture);
        QFETCH(QSize, view);
        QFETCH(QRect, expected);
        QCOMPARE(fitRect(picture, view), expected);
    }

    void twips_data() {
        QTest::addColumn<int>("twips");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<int>("pixels");
        // The rows fit pixels = twips × dpi / 1440, rounded down. For example, 500 × 96 / 1440 =
        // 33.3 gives 33.
        QTest::newRow("an inch at 96 dpi") << 1440 << 96.0 << 96;
        QTest::newRow("15 twips are a pixel at 96 dpi") << 15 << 96.0 << 1;
        QTest::newRow("an inch at 120 dpi") << 1440 << 120.0 << 120;
        QTest::newRow("the band's 500 twips") << 500 << 96.0 << 33;
        QTest::newRow("zero") << 0 << 96.0 << 0;
    }

    void twips() {
        QFETCH(int, twips);
        QFETCH(double, dpi);
        QFETCH(int, pixels);
        QCOMPARE(twipsToPixels(twips, dpi), pixels);
        // The reverse is only checked where it is exact. At 96 dpi one pixel is 15 twips, so 33
        // pixels would go back to 495, not 500.
        if (twips % 15 == 0 && dpi == 96.0)
            QCOMPARE(pixelsToTwips(pixels, dpi), twips);
    }

    void decodeSize_data() {
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<Turn>("turn");
        QTest::addColumn<QSize>("bound");
        QTest::addColumn<QSize>("expected");
        const Turn none = QImageIOHandler::TransformationNone;
        const Turn quarter = QImageIOHandler::TransformationRotate90;
        const Turn half = QImageIOHandler::TransformationRotate180;
        // 6000x4000 fitted into 1920x1080 gives 1620x1080, the same as the fit test.
        QTest::newRow("24 MP into full HD")
            << QSize(6000, 4000) << none << QSize(1920, 1080) << QSize(1620, 1080);
        // Upright, the picture is 4000x6000 and fits as 720x1080. The decoder is asked for the
        // stored orientation, 1080x720.
        QTest::newRow("turned a quarter: fitted upright, asked for unturned")
            << QSize(6000, 4000) << quarter << QSize(1920, 1080) << QSize(1080, 720);
        QTest::newRow("turned half way keeps its sides")
            << QSize(6000, 4000) << half << QSize(1920, 1080) << QSize(1620, 1080);
        // A picture already inside the bound keeps its size and is never enlarged for decoding. A
        // null bound leaves the stored size as it is.
        QTest::newRow("already small enough")
            << QSize(800, 600) << none << QSize(1920, 1080) << QSize(800, 600);
        QTest::newRow("no bound") << QSize(6000, 4000) << none << QSize() << QSize(6000, 4000);
    }

    void decodeSize() {
        QFETCH(QSize, stored);
        QFETCH(Turn, turn);
        QFETCH(QSize, bound);
        QFETCH(QSize, expected);
        QCOMPARE(decodeSizeFor(stored, turn, bound), expected);
    }

    void uprightSizes() {
        // A quarter turn swaps the sides, while a mirror keeps them.
        QCOMPARE(uprightSize(QSize(40, 30), QImageIOHandler::TransformationRotate270),
                 QSize(30, 40));
        QCOMPARE(uprightSize(QSize(40, 30), QImageIOHandler::TransformationMirror), QSize(40, 30));
    }

    void memoryLimit() {
        // The rows fit width × height × the second argument compared with the byte limit. 50000² ×
        // 4 is far over 128 MiB. 4000 × 3000 × 4 = 48,000,000 stays under 134,217,728. 4000 × 3000
        // × 8 = 96,000,000 exceeds 64 MiB.
        QVERIFY(!fitsMemory(QSize(50000, 50000), 4, 128LL << 20));
        QVERIFY(fitsMemory(QSize(4000, 3000), 4, 128LL << 20));
        QVERIFY(!fitsMemory(QSize(4000, 3000), 8, 64LL << 20));
    }

    void frameWithoutPictureIsBackground() {
        // With no picture, the frame still has the requested size, and every pixel is the
        // background colour.
        const QImage frame = composeFrame(QImage(), QSize(20, 10), Qt::red, kDisplayModeFit);
        QCOMPARE(frame.size(), QSize(20, 10));
        QCOMPARE(frame.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(frame.pixelColor(19, 9), QColor(Qt::red));
    }

    void fittedFrameHasBarsOfTheBackground() {
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::green);
        // 40x20 fitted into 100x100 becomes 100x50 at y = 25. So (50, 10) and (50, 90) fall in the
        // bars, while (0, 30) shows that the picture reaches the left edge.
        const QImage frame = composeFrame(picture, QSize(100, 100), Qt::blue, kDisplayModeFit);
        QCOMPARE(frame.pixelColor(50, 10), QColor(Qt::blue));
        QCOMPARE(frame.pixelColor(50, 50), QColor(Qt::green));
        QCOMPARE(frame.pixelColor(0, 30), QColor(Qt::green));
        QCOMPARE(frame.pixelColor(50, 90), QColor(Qt::blue));
    }

    // Beside a portrait picture on a landscape frame: the picture's own colours, blurred and
    // darker, where the background was; the picture itself as it was.
    void blurFillTakesThePlaceOfTheBars() {
        // Fitted into 160x90, this 30x90 picture fills the height at x = 65. That leaves bars of
        // 65 columns on each side for the blur to fill.
        QImage picture(30, 90, QImage::Format_RGB32);
        picture.fill(QColor(250, 40, 40));
        for (int y = 45; y < 90; ++y) { // a lower half of another colour, to see the blur
            for (int x = 0; x < 30; ++x) {
                picture.setPixelColor(x, y, QColor(40, 40, 250));
            }
        }
        QImage frame = composeFrame(picture, QSize(160, 90), Qt::green, kDisplayModeFit);
        const QRect place = fitRect(picture.size(), frame.size());
        // Kept to check that the fill leaves the picture's own rectangle untouched.
        const QImage before = frame;
        fillAroundWithBlur(frame, picture, place);
        QCOMPARE(frame.copy(place), before.copy(place));
        const QColor top = frame.pixelColor(5, 5);
        const QColor bottom = frame.pixelColor(5, 85);
        // The top corner must take the red of the upper half, dimmed below 160 from 250. The
        // bottom corner must take the blue of the lower half, dimmed the same way.
        QVERIFY2(top.red() > top.blue() && top.green() < 100 && top.red() < 160,
                 qPrintable(top.name()));
        QVERIFY2(bottom.blue() > bottom.red() && bottom.blue() < 160, qPrintable(bottom.name()));
        QVERIFY(frame.pixelColor(150, 45) != QColor(Qt::green));

        // A picture of the frame's own shape fits with no bars, so the blur fill must leave the
        // composed frame unchanged.
        QImage same(160, 90, QImage::Format_RGB32); // the frame's own shape: nothing beside it
        same.fill(Qt::red);
        QImage whole = composeFrame(same, QSize(160, 90), Qt::green, kDisplayModeFit);
        fillAroundWithBlur(whole, same, fitRect(same.size(), whole.size()));
        QCOMPARE(whole, composeFrame(same, QSize(160, 90), Qt::green, kDisplayModeFit));
    }

    void whichPicturesPair_data() {
        QTest::addColumn<QSize>("first");
        QTest::addColumn<QSize>("second");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<bool>("pairs");
        // Pairs form only when both pictures are strictly taller than wide and the view is wider
        // than tall. A square second picture, a landscape picture in either place, or a portrait
        // view each prevents pairing.
        QTest::newRow("two upright on a wide screen")
            << QSize(30, 40) << QSize(60, 90) << QSize(1920, 1080) << true;
        QTest::newRow("upright, then landscape")
            << QSize(30, 40) << QSize(40, 30) << QSize(1920, 1080) << false;
        QTest::newRow("landscape, then upright")
            << QSize(40, 30) << QSize(30, 40) << QSize(1920, 1080) << false;
        QTest::newRow("square is no upright")
            << QSize(30, 40) << QSize(40, 40) << QSize(1920, 1080) << false;
        QTest::newRow("on an upright screen")
            << QSize(30, 40) << QSize(30, 40) << QSize(1080, 1920) << false;
    }
    void whichPicturesPair() {
        QFETCH(QSize, first);
        QFETCH(QSize, second);
        QFETCH(QSize, view);
        QFETCH(bool, pairs);
        QCOMPARE(pairsSideBySide(first, second, view), pairs);
    }

    // Each one within half the screen, both of one height, a gap of the background between.
    void aPairStandsSideBySide_data() {
        QTest::addColumn<QSize>("first");
        QTest::addColumn<QSize>("second");
        QTest::newRow("3:4 and 2:3") << QSize(300, 400) << QSize(200, 300);
        QTest::newRow("nearly square, limited by the half's width")
            << QSize(95, 100) << QSize(300, 400);
    }
    void aPairStandsSideBySide() {
        QFETCH(QSize, first);
        QFETCH(QSize, second);
        QImage a(first, QImage::Format_RGB32);
        a.fill(Qt::red);
        QImage b(second, QImage::Format_RGB32);
        b.fill(Qt::blue);
        // Each half of this 1600x900 view is 800 wide.
        const QSize view(1600, 900);
        const PicturePair pair = sideBySide(a, b, view, Qt::green);
        QCOMPARE(pair.first.height(), pair.second.height());
        // The composed picture is as tall as the pair, not as tall as the view.
        QCOMPARE(pair.picture.height(), pair.first.height());
        QVERIFY(pair.picture.width() <= view.width() && pair.picture.height() <= view.height());
        for (const QRect& part : {pair.first, pair.second}) {
            QVERIFY2(part.width() <= view.width() / 2, qPrintable(QString::number(part.width())));
        }
        // Either the pair fills the view's height, or one of the pictures reaches within 10 pixels
        // of the half width. For 95x100, the full height of 900 would need about 855 columns,
        // which is more than 800, so the half width sets the size.
        QVERIFY(pair.first.height() == view.height() ||
                std::max(pair.first.width(), pair.second.width()) >= view.width() / 2 - 10);
        QCOMPARE(pair.picture.pixelColor(pair.first.center()), QColor(Qt::red));
        QCOMPARE(pair.picture.pixelColor(pair.second.center()), QColor(Qt::blue));
        // Two columns right of the first picture's last column lies the gap, which shows the
        // background colour.
        QCOMPARE(pair.picture.pixelColor(pair.first.right() + 2, 10), QColor(Qt::green));
        // Each placed picture keeps its aspect ratio within 0.02.
        QCOMPARE(std::abs(double(pair.first.width()) / pair.first.height() -
                          double(first.width()) / first.height()) < 0.02,
                 true);
    }

    // The move's framings never reach past the picture, whatever point it zooms to and however
    // far along it is, and it starts from the whole picture.
    void framingsStayInsideThePicture() {
        const QList<QSizeF> pictures{QSizeF(1920, 1080), QSizeF(600, 900), QSizeF(7, 5)};
        // The centres include the corners and a point far outside the unit square, so out-of-range
        // zoom points must still give framings inside the picture.
        const QList<QPointF> centres{QPointF(0, 0), QPointF(1, 1), QPointF(0.5, 0.5),
                                     QPointF(0.99, 0.01), QPointF(-3, 4)};
        for (const QSizeF& picture : pictures) {
            const QRectF whole(QPointF(0, 0), picture);
            for (const QPointF& centre : centres) {
                const QRectF to = zoomedFraming(picture, 1.12, centre);
                // A zoom of 1.12 makes the target framing 1/1.12 of the picture's width, with the
                // picture's aspect ratio.
                QVERIFY(qFuzzyCompare(to.width() * 1.12, picture.width()));
                QVERIFY(
                    qFuzzyCompare(to.width() / to.height(), picture.width() / picture.height()));
                // Progress is swept from -0.5 to 1.5 in 0.01 steps. Even outside 0..1, every edge
                // must stay within 1e-9 of the picture.
                for (double t = -0.5; t <= 1.5; t += 0.01) {
                    const QRectF f = framingAt(whole, to, t);
                    QVERIFY2(f.left() >= -1e-9 && f.top() >= -1e-9 &&
                                 f.right() <= picture.width() + 1e-9 &&
                                 f.bottom() <= picture.height() + 1e-9,
                             qPrintable(QStringLiteral("%1,%2 %3x%4 at %5")
                                            .arg(f.left())
                                            .arg(f.top())
                                            .arg(f.width())
                                            .arg(f.height())
                                            .arg(t)));
                }
                QCOMPARE(framingAt(whole, to, 0), whole);
                QCOMPARE(framingAt(whole, to, 1), to);
            }
        }
        // Sub-pixel: tiny steps of time move the framing by tiny, even amounts.
        const QRectF whole(0, 0, 1920, 1080);
        const QRectF to = zoomedFraming(whole.size(), 1.12, QPointF(1, 1));
        // A thousandth of the move shifts the left edge by a positive amount under half a pixel.
        // This is a 1920-wide picture, so the target framing is about 1714 wide.
        const double step = framingAt(whole, to, 0.501).left() - framingAt(whole, to, 0.5).left();
        QVERIFY(step > 0 && step < 0.5);
    }

    // A move steps often enough that no edge jumps more than a pixel, but no more often
    // than the screen shows frames and no less than ten times a second.
    void moveStepsAreAPixelAtMost_data() {
        QTest::addColumn<int>("moveMs");
        QTest::addColumn<double>("refreshHz");
        QTest::addColumn<int>("fewest"); ///< the step's bounds, in milliseconds
        QTest::addColumn<int>("most");
        QTest::newRow("a minute: slow enough for ten steps a second")
            << 60000 << 60.0 << 100 << 100;
        // The expected bounds come from the edge-distance check below. At 60 Hz one screen frame
        // is ceil(1000 / 60) = 17 ms, so moves of two seconds step at every frame.
        QTest::newRow("ten seconds") << 10000 << 60.0 << 25 << 35;
        QTest::newRow("five seconds") << 5000 << 60.0 << 14 << 17;
        QTest::newRow("two seconds: every frame of the screen") << 2000 << 60.0 << 17 << 17;
        QTest::newRow("two seconds at 144 Hz") << 2000 << 144.0 << 7 << 7;
        QTest::newRow("a screen that does not say") << 2000 << 0.0 << 17 << 17;
    }
    void moveStepsAreAPixelAtMost() {
        QFETCH(int, moveMs);
        QFETCH(double, refreshHz);
        QFETCH(int, fewest);
        QFETCH(int, most);
        const QRectF whole(0, 0, 1920, 1080);
        const QRectF to = zoomedFraming(whole.size(), 1.12, QPointF(1, 0));
        // The last argument is the screen's refresh rate. Zero stands for a screen that reports
        // none, and the rows show it treated as 60 Hz.
        const int step = moveStepMs(whole, to, 1.12, moveMs, refreshHz);
        QVERIFY2(step >= fewest && step <= most, qPrintable(QString::number(step)));
        // The one-pixel bound is only checked when the step is longer than one screen frame. The
        // test then walks the move in step-long intervals and takes the largest edge shift. That
        // shift is scaled by the zoom of 1.12, because the framing is shown enlarged by at most
        // that much.
        if (step > std::ceil(1000.0 / (refreshHz >= 1 ? refreshHz : 60))) {
            double largest = 0;
            for (int ms = 0; ms < moveMs; ms += step) {
                const QRectF a = framingAt(whole, to, double(ms) / moveMs);
                const QRectF b = framingAt(whole, to, double(ms + step) / moveMs);
                largest = std::max({largest, std::abs(a.left() - b.left()),
                                    std::abs(a.right() - b.right()), std::abs(a.top() - b.top()),
                                    std::abs(a.bottom() - b.bottom())});
            }
            QVERIFY2(largest * 1.12 <= 1 + 1e-9, qPrintable(QString::number(largest * 1.12)));
        }
        // When the framing does not change, the step is 100 ms, the ten-a-second floor.
        QCOMPARE(moveStepMs(whole, whole, 1.0, 5000, 60.0), 100); // nothing moves
    }

    void otherModesCentreThePictureAtItsSize() {
        QImage picture(40, 20, QImage::Format_RGB32);
        picture.fill(Qt::green);
        // Mode 0 keeps the picture at 40x20, centred at x 30..69 and y 40..59. So (30, 40) is its
        // top-left pixel and (20, 50) is background.
        const QImage frame = composeFrame(picture, QSize(100, 100), Qt::blue, 0);
        QCOMPARE(frame.pixelColor(50, 50), QColor(Qt::green));
        QCOMPARE(frame.pixelColor(20, 50), QColor(Qt::blue));
        QCOMPARE(frame.pixelColor(30, 40), QColor(Qt::green));
    }
};

QTEST_GUILESS_MAIN(ViewGeometryTest)
#include "tst_ViewGeometry.moc"
