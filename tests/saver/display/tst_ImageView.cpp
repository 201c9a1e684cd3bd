/*
 * Drives ImageView with a hand-set clock and checks grabbed pixels, the Notify, mouse and geometry
 * results, and the picture it keeps. Each test takes a fresh PreparedView, bound by name as clock
 * and view, and loads small PNGs written once into a temporary folder. Time moves only when a test
 * calls clock.set and then advanceTransition, so a transition's progress is read at exact
 * milliseconds; with transitions on, these tests see one end at 1000 ms. cleanup drops the
 * prepared view, so no state carries from one test to the next.
 */
#include "HandClocks.h"
#include "TestPictures.h"
#include "ViewFixture.h"
#include "decoding/LoadResult.h"
#include "display/ImageView.h"
#include "display/ViewGeometry.h"
#include "show/SlideOnView.h"

#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using namespace vantrel;
using namespace vantrel::test;
using namespace vantrel::testing;

namespace {

// Red and blue differ strongly in two channels, so a mix of them mid-transition can be told from
// either.
const QColor kRed(220, 30, 30);
const QColor kBlue(30, 30, 220);

/// A picture whose every column differs from the next.
QImage stripes(QSize size, QImage::Format format) {
    // Red rises with the column and green with the row, so a shift or scale of the picture changes
    // the pixels seen.
    QImage image(size, format);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 2, y * 2, (x + y) % 256));
    return image;
}

/// Stripes as above with no pixel of the view's black background, so that black on the
/// screen can only be the background.
QImage stripesWithoutBlack(QSize size) {
    // Forcing at least 64 into the blue channel means no pixel is black.
    QImage image = stripes(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, image.pixel(x, y) | qRgb(0, 0, 64));
    return image;
}

// The centre pixel of a grab, where a fitted picture always lies whatever bars the view adds.
QColor centreOf(ImageView& view) {
    const QImage shot = view.grab().toImage();
    return shot.pixelColor(shot.width() / 2, shot.height() / 2);
}

} // namespace

class ImageViewTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_red;
    QString m_blue;
    QString m_large;

    // Gives an empty path when writing fails, which initTestCase checks for each file.
    QString write(const QString& name, const QImage& image) {
        const QString file = m_dir.filePath(name);
        return writeImage(image, file, "png") ? file : QString();
    }

    std::optional<PreparedView> m_prepared;

    /// A new view, as the saver sets it up before a picture; it lasts until the test ends.
    PreparedView& prepared(bool transitions) {
        // emplace destroys any earlier view before building the new one, so the returned reference
        // stays valid until cleanup or the next call.
        m_prepared.emplace(transitions);
        return *m_prepared;
    }

private Q_SLOTS:
    void cleanup() { m_prepared.reset(); }

    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_red = write(QStringLiteral("red.png"), solid(QSize(40, 30), kRed));
        m_blue = write(QStringLiteral("blue.png"), solid(QSize(40, 30), kBlue));
        m_large = write(QStringLiteral("large.png"), markedQuarter(QSize(1600, 1200), kRed, kBlue));
        // Stops the run here if any test picture could not be written, since every later test
        // loads them.
        QVERIFY(!m_red.isEmpty() && !m_blue.isEmpty() && !m_large.isEmpty());
    }

    void createdHidden() {
        ImageView view;
        QVERIFY(!view.Visible());
    }

    void emptyPathShowsTheBackgroundAlone() {
        auto& [clock, view] = prepared(false);
        view.setBackColor(Qt::green);
        view.show();
        // An empty path counts as FileNotFound and leaves the background colour across the whole
        // view.
        view.setImageFile(QString());
        QCOMPARE(view.LoadResult(), loadresult::FileNotFound);
        QCOMPARE(view.ImageFile(), QString());
        const QImage shot = view.grab().toImage();
        QCOMPARE(shot.pixelColor(0, 0), QColor(Qt::green));
        QCOMPARE(shot.pixelColor(60, 45), QColor(Qt::green));
    }

    void pictureIsFittedOnTheBackground() {
        auto& [clock, view] = prepared(false);
        view.resize(120, 120);
        view.show();
        view.setImageFile(m_red);
        QCOMPARE(view.LoadResult(), loadresult::Ok);
        QCOMPARE(view.ImageFile(), m_red);
        const QImage shot = view.grab().toImage();
        // The 40x30 picture is scaled into the 120x120 view keeping 4:3, so it fills the width at
        // 120x90 and column 0 is red.
        QCOMPARE(shot.pixelColor(60, 60), kRed);
        QCOMPARE(shot.pixelColor(0, 60), kRed);
        QCOMPARE(shot.pixelColor(60, 5), QColor(Qt::black)); // 120x90 picture: bars of 15
    }

    void aFrameLaidOutElsewhereIsShownOnlyWhenItFitsTheView_data() {
        QTest::addColumn<QSize>("laidOutSize");
        QTest::addColumn<QColor>("laidOutOn");
        QTest::addColumn<qint32>("mode");
        QTest::addColumn<bool>("shown");
        // Only this row matches what the view would make itself: a 120x90 frame on black in fit
        // mode. A different size, background or mode makes the view lay out the red picture again.
        QTest::newRow("fits") << QSize(120, 90) << QColor(Qt::black) << kDisplayModeFit << true;
        QTest::newRow("another size")
            << QSize(100, 90) << QColor(Qt::black) << kDisplayModeFit << false;
        QTest::newRow("another background")
            << QSize(120, 90) << QColor(Qt::white) << kDisplayModeFit << false;
        QTest::newRow("not fitted") << QSize(120, 90) << QColor(Qt::black) << 1 << false;
    }

    void aFrameLaidOutElsewhereIsShownOnlyWhenItFitsTheView() {
        // A decoding worker may hand the frame over laid out; the view takes it only when it is
        // the frame the view would make itself, else it lays the picture out again.
        QFETCH(QSize, laidOutSize);
        QFETCH(QColor, laidOutOn);
        QFETCH(qint32, mode);
        QFETCH(bool, shown);
        auto& [clock, view] = prepared(false);
        view.setDisplayMode(mode);
        view.show();
        DecodedPicture decoded;
        decoded.image = solid(QSize(120, 90), kRed);
        decoded.fullSize = decoded.image.size();
        decoded.frame = solid(laidOutSize, kBlue); // marked: no layout of red makes blue
        decoded.frameBackground = laidOutOn;
        view.showPicture(m_red, decoded);
        QCOMPARE(centreOf(view), shown ? kBlue : kRed);
    }

    // The worker's frame holds an opaque picture that is set into it unscaled; the slide then
    // keeps those pixels once, and still behaves as a picture of its own.
    void aSlideKeepsItsPictureOnceWhenItsFrameHoldsIt_data() {
        // Only an opaque picture that fits the bound unscaled is shared. Alpha, or the 60x45
        // picture that fit mode scales up to 120x90, forces the frame to hold its own pixels.
        QTest::addColumn<QImage>("decoded");
        QTest::addColumn<bool>("shared");
        const QImage photo = stripes(QSize(120, 90), QImage::Format_RGB32);
        QTest::newRow("opaque, fitted as decoded") << photo << true;
        QTest::newRow("with alpha")
            << stripes(QSize(120, 90), QImage::Format_ARGB32_Premultiplied) << false;
        QTest::newRow("smaller, scaled up")
            << stripes(QSize(60, 45), QImage::Format_RGB32) << false;
    }
    void aSlideKeepsItsPictureOnceWhenItsFrameHoldsIt() {
        QFETCH(QImage, decoded);
        QFETCH(bool, shared);
        const QSize bound(160, 90);
        const auto decode = decodingForSlides(SlideLook{Qt::darkGreen}, [&](const QString&, QSize) {
            DecodedPicture picture;
            picture.image = decoded.copy();
            picture.fullSize = decoded.size();
            return picture;
        });
        DecodedPicture slide = decode(m_red, bound);
        // Fitting 120x90 into 160x90 leaves it unscaled between dark green bars of 20 on each
        // side.
        const QImage expectedFrame = composeFrame(decoded, bound, Qt::darkGreen, kDisplayModeFit);
        QCOMPARE(slide.frame, expectedFrame);
        QCOMPARE(slide.image, decoded);
        // Sharing is tested by whether the picture's first byte lies within the frame's buffer.
        const auto* frameStart = slide.frame.constBits();
        const bool inside = slide.image.constBits() >= frameStart &&
                            slide.image.constBits() < frameStart + slide.frame.sizeInBytes();
        QCOMPARE(inside, shared);

        // Painting on the picture leaves the frame as it was; the picture outlives its frame.
        slide.image.setPixel(0, 0, qRgb(1, 2, 3));
        QCOMPARE(slide.frame, expectedFrame);
        // Dropping the frame must not free the picture's pixels; only the pixel painted above has
        // changed.
        slide.frame = QImage();
        QCOMPARE(slide.image.pixel(0, 0), qRgb(1, 2, 3));
        QCOMPARE(slide.image.copy(1, 0, 119, 90), decoded.copy(1, 0, 119, 90));
    }

    void withoutTransitionsThePictureShowsAtOnceAndNothingIsNotified() {
        auto& [clock, view] = prepared(false);
        QSignalSpy notify(&view, &ImageView::Notify);
        view.show();
        view.setImageFile(m_red);
        // With transitions off, setImageFile shows the picture at once, so advanceTransition
        // afterwards has nothing to end.
        QVERIFY(!view.transitionPending());
        QCOMPARE(centreOf(view), kRed);
        view.advanceTransition();
        QCOMPARE(notify.count(), 0);
    }

    void transitionFollowsTheClockAndNotifiesOnce() {
        auto& [clock, view] = prepared(true);
        view.show();
        view.setImageFile(m_red);
        // Ends the first picture's transition so that Notify counts only the blue one.
        clock.set(5000);
        view.advanceTransition();
        QSignalSpy notify(&view, &ImageView::Notify);

        view.setImageFile(m_blue);
        QVERIFY(view.transitionPending());
        QCOMPARE(centreOf(view), kRed); // t = 0
        // The clock counts from the start of the transition, so 500 is halfway through.
        clock.set(500);
        view.advanceTransition();
        const QColor middle = centreOf(view);
        // Halfway through, both colours show strongly in the centre, so it is neither picture
        // alone.
        QVERIFY(middle != kRed && middle != kBlue);
        QVERIFY(middle.red() > 60 && middle.blue() > 60);
        QCOMPARE(notify.count(), 0);
        clock.set(1000);
        view.advanceTransition();
        // Notify fires once when the clock reaches the end, and further ticks do not repeat it.
        QCOMPARE(notify.count(), 1);
        QVERIFY(!view.transitionPending());
        QCOMPARE(centreOf(view), kBlue);
        view.advanceTransition();
        QCOMPARE(notify.count(), 1);
    }

    void aSlowFrameDoesNotStretchTheTransition() {
        auto& [clock, view] = prepared(true);
        view.show();
        QSignalSpy notify(&view, &ImageView::Notify);
        view.setImageFile(m_red);
        clock.set(3000); // the first tick comes long after the transition's second
        view.advanceTransition();
        QCOMPARE(notify.count(), 1);
        // The late tick jumps straight to the finished picture instead of starting the effect from
        // that moment.
        QCOMPARE(centreOf(view), kRed);
    }

    void theSaversOrderBringsThePictureInWhenShown() {
        // Hide, choose the effect, load, place, fit, show: the effect starts with the showing.
        auto& [clock, view] = prepared(true);
        QSignalSpy notify(&view, &ImageView::Notify);
        view.setVisible(false);
        view.setImageFile(m_red);
        QCOMPARE(view.LoadResult(), loadresult::Ok);
        // While hidden, no tick ends anything, however much time has passed.
        clock.set(5000);
        view.advanceTransition();
        QCOMPARE(notify.count(), 0); // nothing runs while hidden
        // Move takes twips at 1440 to the inch, so at 96 dpi this is 120x90 pixels.
        view.Move(0, 0, 1800, 1350);
        view.setDisplayMode(kDisplayModeFit);
        view.setVisible(true);
        QVERIFY(view.transitionPending());
        // Showing the view starts the transition and sets the clock back to zero.
        QCOMPARE(clock.elapsedMs(), 0);
        clock.set(1000);
        view.advanceTransition();
        QCOMPARE(notify.count(), 1);
    }

    // A standing picture moves from the whole of it to a part zoomed in, over the time it is
    // given: the place around it stays as it was, the place itself always shows the picture, and
    // the next picture's transition starts from where the move stood.
    void aStandingPictureMovesWithinItself() {
        auto& [clock, view] = prepared(true);
        view.resize(160, 90); // a tall picture: bars of the background beside it
        // With pan and zoom set to 10000, the tests below see the movement change until 10000 ms
        // and stand still after it.
        view.setPanZoom(10000);
        view.show();
        view.setImageFile(write(QStringLiteral("tall.png"), stripesWithoutBlack(QSize(60, 90))));
        clock.set(1000);
        view.advanceTransition(); // the transition ends: the move begins
        QVERIFY(view.moving());
        const QImage still = view.grab().toImage();
        // A 60x90 picture fitted into 160x90 lies at x 50 to 109, with background on either side.
        const QRect place = fitRect(QSize(60, 90), QSize(160, 90));
        QImage last = still;
        for (const qint64 ms : {2500, 5000, 7500, 10000, 20000}) {
            clock.set(ms);
            view.advanceTransition();
            const QImage now = view.grab().toImage();
            // Every tick up to 10000 ms changes the picture; the tick at 20000 finds it already at
            // its end.
            QCOMPARE(now != last, ms <= 10000); // after its time it stands at its end
            // Everything left of the picture's place is compared with the first frame, so the
            // movement stays inside that place.
            QCOMPARE(now.copy(0, 0, place.left(), 90), still.copy(0, 0, place.left(), 90));
            for (int y = 0; y < 90; ++y) {
                // Both edge columns stay non-black on every row. Since the picture holds no black,
                // the zoomed picture always covers its whole place.
                for (const int x : {place.left(), place.right()}) {
                    QVERIFY2(now.pixelColor(x, y) != QColor(Qt::black),
                             qPrintable(QStringLiteral("%1,%2 at %3").arg(x).arg(y).arg(ms)));
                }
            }
            last = now;
        }
        QVERIFY(last != still);

        // The next picture comes in from the moved frame, and moves in its turn.
        view.setImageFile(m_red);
        QVERIFY(!view.moving());
        clock.set(0);
        // At time zero, the new transition shows exactly the last moved frame, not the picture's
        // unmoved start.
        QCOMPARE(view.grab().toImage(), last);
        clock.set(1000);
        view.advanceTransition();
        QVERIFY(view.moving());
    }

    void withoutPanZoomAPictureStandsStill() {
        auto& [clock, view] = prepared(false);
        view.show();
        view.setImageFile(m_red);
        QVERIFY(!view.moving());
        view.setPanZoom(5000);
        view.setImageFile(m_blue); // without a transition it moves at once
        QVERIFY(view.moving());
    }

    void aFailedLoadStillEndsWithNotify() {
        auto& [clock, view] = prepared(true);
        view.show();
        QSignalSpy notify(&view, &ImageView::Notify);
        view.setImageFile(m_dir.filePath(QStringLiteral("gone.jpg")));
        QCOMPARE(view.LoadResult(), loadresult::FileNotFound);
        clock.set(1000);
        view.advanceTransition();
        QCOMPARE(notify.count(), 1);
        // After a failed load the transition still ends and notifies, leaving the black background
        // in place of a picture.
        QCOMPARE(centreOf(view), QColor(Qt::black));
    }

    void abortEndsTheTransitionWithoutNotify() {
        auto& [clock, view] = prepared(true);
        view.show();
        QSignalSpy notify(&view, &ImageView::Notify);
        view.setImageFile(m_red);
        clock.set(300);
        // Abort finishes the transition at once on the new picture, and no later tick sends
        // Notify.
        view.Abort();
        QVERIFY(!view.transitionPending());
        QCOMPARE(centreOf(view), kRed);
        clock.set(2000);
        view.advanceTransition();
        QCOMPARE(notify.count(), 0);
    }

    void realClockEndsTheTransition() {
        ImageView view;
        view.resize(64, 48);
        view.setTransitionsEnabled(true);
        view.setTransitionEffect(0);
        // With no clock set, the view runs on real time, so the test waits for Notify for up to
        // five seconds.
        view.setTransitionParam1(60); // the shortest transition
        view.setDisplayMode(kDisplayModeFit);
        view.show();
        QSignalSpy notify(&view, &ImageView::Notify);
        view.setImageFile(m_blue);
        QVERIFY(notify.wait(5000));
        QCOMPARE(notify.count(), 1);
    }

    void moveTakesTwips() {
        ImageView view;
        const double dpiX = view.screen()->logicalDotsPerInchX();
        const double dpiY = view.screen()->logicalDotsPerInchY();
        // Each coordinate uses its own axis's logical DPI; at 96 dpi, 1440 twips are 96 pixels.
        view.Move(1440, 720, 2880, 1440);
        QCOMPARE(view.geometry(), QRect(twipsToPixels(1440, dpiX), twipsToPixels(720, dpiY),
                                        twipsToPixels(2880, dpiX), twipsToPixels(1440, dpiY)));
    }

    void aThumbnailStillHoldsAScreenSizedPicture() {
        auto& [clock, view] = prepared(false);
        view.resize(40, 30);
        view.show();
        view.setImageFile(m_large);
        QCOMPARE(view.LoadResult(), loadresult::Ok);
        const QSize screen = view.screen()->size();
        const QImage picture = view.CurrentPicture();
        // The kept picture is sized to the screen, not the 40x30 view. For example, on a 1920x1080
        // screen, 1600x1200 is scaled to 1440x1080.
        QCOMPARE(picture.size(), QSize(1600, 1200).scaled(screen, Qt::KeepAspectRatio));
        QVERIFY(near(picture.pixel(10, 10), kRed));
    }

    void currentPictureKeepsTheLastGoodOneAfterAFailure() {
        auto& [clock, view] = prepared(false);
        view.show();
        view.setImageFile(m_blue);
        view.setImageFile(m_dir.filePath(QStringLiteral("gone.png")));
        QCOMPARE(view.LoadResult(), loadresult::FileNotFound);
        // The failed load leaves the last good 40x30 blue picture as the current one.
        QCOMPARE(view.CurrentPicture().size(), QSize(40, 30));
        QCOMPARE(view.CurrentPicture().pixelColor(5, 5), kBlue);
    }

    void growingTheViewReadsThePictureAgainLarger() {
        auto& [clock, view] = prepared(false);
        view.resize(40, 30);
        view.show();
        view.setImageFile(m_large);
        // At 400x300 the 1600x1200 picture shrinks to exactly the view, so its quarters meet near
        // x 200.
        view.resize(400, 300);
        const QImage shot = view.grab().toImage();
        // Sharp edge between the quarters: the picture was not blown up from 40x30.
        QVERIFY(near(shot.pixel(197, 100), kRed));
        QVERIFY(near(shot.pixel(203, 100), kBlue));
    }

    void mouseEvents() {
        auto& [clock, view] = prepared(false);
        view.show();
        QSignalSpy down(&view, &ImageView::MouseDown);
        QSignalSpy up(&view, &ImageView::MouseUp);
        QSignalSpy move(&view, &ImageView::MouseMove);
        QSignalSpy click(&view, &ImageView::Click);
        QTest::mousePress(&view, Qt::LeftButton, Qt::ShiftModifier, QPoint(10, 20));
        QTest::mouseRelease(&view, Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
        QTest::mouseMove(&view, QPoint(30, 40));
        // Waits, because the move signal can arrive after the event is sent.
        QTRY_VERIFY(move.count() >= 1);
        QCOMPARE(down.count(), 1);
        QCOMPARE(up.count(), 1);
        QCOMPARE(click.count(), 1);
        const double dpi = view.screen()->logicalDotsPerInchX();
        QCOMPARE(down.first().at(0).toInt(), 1); // left button
        QCOMPARE(down.first().at(1).toInt(), 1); // shift
        // Positions come out in twips; at 96 dpi, 10 pixels are 150 twips.
        QCOMPARE(down.first().at(2).toInt(), pixelsToTwips(10, dpi));
        QCOMPARE(down.first().at(3).toInt(), pixelsToTwips(20, dpi));
    }
};

QTEST_MAIN(ImageViewTest)
#include "tst_ImageView.moc"
