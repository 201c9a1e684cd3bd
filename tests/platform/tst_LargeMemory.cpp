/*
 * Checks that an image from `largeImage` behaves like one made by `QImage(size, format)`: the same
 * size, null state, format and bytes per line. It is then painted, read back pixel by pixel and
 * copied. The table covers a tiny image, a screen-sized one, an odd width in a 24-bit format, a
 * premultiplied format and a zero width.
 */
#include "platform/LargeMemory.h"

#include <QPainter>
#include <QTest>

using namespace vantrel::platform;

class LargeMemoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void behavesAsAnyNewImage_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QImage::Format>("format");
        QTest::newRow("small") << QSize(3, 2) << QImage::Format_RGB32;
        QTest::newRow("a screen") << QSize(1920, 1080) << QImage::Format_RGB32;
        QTest::newRow("odd width, 24-bit") << QSize(1279, 2001) << QImage::Format_RGB888;
        QTest::newRow("premultiplied") << QSize(2048, 1024) << QImage::Format_ARGB32_Premultiplied;
        // A zero width gives a null image both ways, and the test ends after comparing the null
        // state.
        QTest::newRow("empty") << QSize(0, 1080) << QImage::Format_RGB32;
    }

    void behavesAsAnyNewImage() {
        // Lines must be laid out as Qt lays them out itself: painting, copying and comparing
        // read them by that pitch.
        QFETCH(QSize, size);
        QFETCH(QImage::Format, format);
        QImage image = largeImage(size, format);
        const QImage plain(size, format);
        QCOMPARE(image.size(), plain.size());
        QCOMPARE(image.isNull(), plain.isNull());
        if (image.isNull())
            return;
        QCOMPARE(image.format(), format);
        QCOMPARE(image.bytesPerLine(), plain.bytesPerLine());
        image.fill(Qt::blue);
        {
            QPainter painter(&image);
            // The rectangle starts at the centre and reaches past the edges; painting clips it, so
            // the bottom-right pixel turns red and the top-left stays blue.
            painter.fillRect(QRect(QPoint(size.width() / 2, size.height() / 2), size), Qt::red);
        }
        QCOMPARE(image.pixelColor(size.width() - 1, size.height() - 1), QColor(Qt::red));
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::blue));
        QImage copy = image;
        // The copy shares the pixels until it is written to; that write must detach it and leave
        // the first image blue.
        copy.setPixelColor(0, 0, Qt::green); // a copy written to leaves the first alone
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::blue));
        QCOMPARE(copy.pixelColor(size.width() - 1, size.height() - 1), QColor(Qt::red));
    }
};

QTEST_GUILESS_MAIN(LargeMemoryTest)
#include "tst_LargeMemory.moc"
