// The view on a screen with two device pixels to the logical pixel.

#include "HandClocks.h"
#include "TestPictures.h"
#include "decoding/LoadResult.h"
#include "display/ImageView.h"
#include "display/ViewGeometry.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace vantrel;
using namespace vantrel::test;
using namespace vantrel::testing;

namespace {

/// Columns one device pixel wide, red and blue by turns: any scaling smears them.
QImage stripes(QSize size) {
    // Each column alternates red and blue, so any resampling mixes neighbours into purple.
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, x % 2 == 0 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return image;
}

} // namespace

class ImageViewHiDpiTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void picturesUseEveryDevicePixel() {
        // Stops at once unless main's scale factor took effect, since every check below assumes
        // two device pixels per logical one.
        QCOMPARE(qApp->devicePixelRatio(), 2.0);
        const QString file = m_dir.filePath(QStringLiteral("stripes.png"));
        QVERIFY(writeImage(stripes(QSize(120, 80)), file, "png"));
        ImageView view;
        HandClock clock;
        view.setClock(&clock);
        view.resize(60, 40);
        view.setDisplayMode(kDisplayModeFit);
        view.show();
        view.setImageFile(file);
        QCOMPARE(view.LoadResult(), loadresult::Ok);
        QImage shot = view.grab().toImage();
        // A 60x40 logical view grabs as 120x80 device pixels, one per picture pixel.
        QCOMPARE(shot.size(), QSize(120, 80));
        // Neighbouring columns keep their pure colours, so the picture was drawn unscaled at
        // device resolution.
        QCOMPARE(shot.pixelColor(10, 10), QColor(255, 0, 0));
        QCOMPARE(shot.pixelColor(11, 10), QColor(0, 0, 255));

        view.setTransitionsEnabled(true);
        view.setTransitionEffect(8); // fade, from the same picture
        view.setImageFile(file);
        // Halfway through the fade, the pixels must still match the unscaled picture exactly.
        clock.set(500);
        shot = view.grab().toImage();
        QCOMPARE(shot.pixelColor(10, 10), QColor(255, 0, 0));
        QCOMPARE(shot.pixelColor(11, 10), QColor(0, 0, 255));
    }
};

int main(int argc, char** argv) {
    // The scale factor must be set before QApplication is built, or the screen reports a ratio of
    // 1.
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    ImageViewHiDpiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ImageViewHiDpi.moc"
