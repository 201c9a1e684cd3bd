/*
 * Unit checks of two pure helpers, with no X server involved. inServerLayout packs an RGB32 image
 * into the bits per pixel, byte order, channel masks and line padding a server announces.
 * centredOnScreen places a picture on a black, screen-sized image. The data-driven test feeds the
 * same two pixels through each PixelLayout and compares the first scanline byte for byte; layouts
 * the helper does not handle must give a null image.
 */
#include "platform/X11RootBackground.h"

#include <QTest>

using namespace vantrel::platform::x11;

// Lets PixelLayout be used as a QTest data column.
Q_DECLARE_METATYPE(vantrel::platform::x11::PixelLayout)

// The picture as the root window's pixmap takes it, for the layouts X servers use.
class TestRootPixels : public QObject {
    Q_OBJECT

    /// Two pixels: (0x11, 0x22, 0x33) and (0x44, 0x55, 0x66).
    static QImage twoPixels() {
        QImage picture(2, 1, QImage::Format_RGB32);
        picture.setPixel(0, 0, qRgb(0x11, 0x22, 0x33));
        picture.setPixel(1, 0, qRgb(0x44, 0x55, 0x66));
        return picture;
    }

    // Builds a PixelLayout from its values in this order: bits per pixel, line pad, MSB-first
    // flag, then the red, green and blue masks. The defaults are 8-bit channels with red highest
    // and 32-bit line padding.
    static PixelLayout layout(int bits, bool msbFirst, quint32 red = 0xff0000,
                              quint32 green = 0xff00, quint32 blue = 0xff, int pad = 32) {
        return {bits, pad, msbFirst, red, green, blue};
    }

private Q_SLOTS:
    void pixelsInTheServersOrder_data() {
        QTest::addColumn<PixelLayout>("format");
        QTest::addColumn<QByteArray>("line"); // empty: a layout that is not handled
        // At 32 bits, LSB first, each pixel is written as blue, green, red and then a filler byte,
        // expected as 0xff; MSB first reverses the four bytes.
        QTest::newRow("32 bits, LSB first")
            << layout(32, false) << QByteArray("\x33\x22\x11\xff\x66\x55\x44\xff", 8);
        QTest::newRow("32 bits, MSB first")
            << layout(32, true) << QByteArray("\xff\x11\x22\x33\xff\x44\x55\x66", 8);
        // At 24 bits there is no filler byte: 3 bytes per pixel, so 6 for the line.
        QTest::newRow("24 bits, LSB first")
            << layout(24, false) << QByteArray("\x33\x22\x11\x66\x55\x44", 6);
        QTest::newRow("24 bits, MSB first")
            << layout(24, true) << QByteArray("\x11\x22\x33\x44\x55\x66", 6);
        // 5-6-5 bits, cut short: 0x1106 and 0x42ac.
        QTest::newRow("16 bits, LSB first")
            << layout(16, false, 0xf800, 0x07e0, 0x001f) << QByteArray("\x06\x11\xac\x42", 4);
        // Each channel keeps its top bits. For the first pixel: red 0x11>>3 = 2, green 0x22>>2 =
        // 8, blue 0x33>>3 = 6, so 2<<11 | 8<<5 | 6 = 0x1106. MSB first writes this as 0x11 0x06,
        // LSB first as 0x06 0x11.
        QTest::newRow("16 bits, MSB first")
            << layout(16, true, 0xf800, 0x07e0, 0x001f) << QByteArray("\x11\x06\x42\xac", 4);
        // Rows with an empty line are layouts the helper must refuse: blue in the highest byte, an
        // 8-bit palette, and 24-bit pixels on lines padded only to bytes.
        QTest::newRow("blue in the high byte")
            << layout(32, false, 0xff, 0xff00, 0xff0000) << QByteArray();
        QTest::newRow("8-bit palette") << layout(8, false, 0, 0, 0) << QByteArray();
        QTest::newRow("lines padded to bytes")
            << layout(24, false, 0xff0000, 0xff00, 0xff, 8) << QByteArray();
    }
    void pixelsInTheServersOrder() {
        QFETCH(PixelLayout, format);
        QFETCH(QByteArray, line);
        const QImage pixels = inServerLayout(twoPixels(), format);
        // An empty expected line means the helper must return a null image rather than a guess.
        if (line.isEmpty()) {
            QVERIFY(pixels.isNull());
            return;
        }
        QVERIFY(!pixels.isNull());
        // Only as many bytes as the expected line holds are compared, so padding after the two
        // pixels is not checked.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(pixels.constScanLine(0)), line.size()),
                 line);
    }

    void pictureIsCentredOnBlackAndCroppedEvenly() {
        QImage picture(4, 2, QImage::Format_RGB32);
        picture.fill(Qt::white);
        picture.setPixel(0, 0, qRgb(255, 0, 0));
        // A 4x2 picture on an 8x6 screen leaves margins of 2 on each side, so red lands at 2,2 and
        // the picture covers x 2..5 and y 2..3.
        const QImage small = centredOnScreen(picture, {8, 6});
        QCOMPARE(small.size(), QSize(8, 6));
        QCOMPARE(small.pixel(2, 2), qRgb(255, 0, 0));
        QCOMPARE(small.pixel(5, 3), qRgb(255, 255, 255));
        // 1,2 is just left of the picture and 2,4 just below it, so both are black.
        QCOMPARE(small.pixel(1, 2), qRgb(0, 0, 0));
        QCOMPARE(small.pixel(2, 4), qRgb(0, 0, 0));
        // On a 2x2 screen the offset is ((2-4)/2, (2-2)/2) = (-1, 0), so the red pixel is cropped
        // away and screen 0,0 shows the white picture pixel 1,0.
        const QImage cropped = centredOnScreen(picture, {2, 2});
        QCOMPARE(cropped.pixel(0, 0), qRgb(255, 255, 255));
    }
};

QTEST_GUILESS_MAIN(TestRootPixels)
#include "tst_rootpixels.moc"
