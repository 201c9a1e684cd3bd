// YCbCr to RGB a band of rows at a time, as HEIC pictures are shown: the matrices, the two
// ranges, and which colour sample each pixel takes when colour is subsampled.

#include "decoding/YCbCr.h"

#include <QTest>
#include <vector>

using namespace vantrel;

class YCbCrTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void knownColours_data() {
        QTest::addColumn<int>("matrix"); // H.273 matrix coefficients
        QTest::addColumn<bool>("fullRange");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("cb");
        QTest::addColumn<int>("cr");
        QTest::addColumn<QRgb>("expected");
        // Pure red, white and black as BT.601 and BT.709 code them in each range.
        QTest::newRow("601 full red") << 6 << true << 76 << 85 << 255 << qRgb(254, 0, 0);
        QTest::newRow("601 full white") << 6 << true << 255 << 128 << 128 << qRgb(255, 255, 255);
        QTest::newRow("601 full black") << 6 << true << 0 << 128 << 128 << qRgb(0, 0, 0);
        QTest::newRow("unspecified as 601") << 2 << true << 76 << 85 << 255 << qRgb(254, 0, 0);
        QTest::newRow("601 video red") << 5 << false << 81 << 90 << 240 << qRgb(255, 0, 0);
        QTest::newRow("709 full red") << 1 << true << 54 << 99 << 255 << qRgb(255, 0, 0);
        QTest::newRow("709 video red") << 1 << false << 63 << 102 << 240 << qRgb(255, 1, 0);
        QTest::newRow("709 video white") << 1 << false << 235 << 128 << 128 << qRgb(255, 255, 255);
        QTest::newRow("709 video black") << 1 << false << 16 << 128 << 128 << qRgb(0, 0, 0);
        // The same values read with the other matrix are visibly another colour.
        QTest::newRow("709 red read as 601") << 6 << false << 63 << 102 << 240 << qRgb(233, 0, 2);
        QTest::newRow("2020 full green") << 9 << true << 173 << 36 << 11 << qRgb(0, 255, 0);
    }
    void knownColours() {
        QFETCH(int, matrix);
        QFETCH(bool, fullRange);
        QFETCH(int, y);
        QFETCH(int, cb);
        QFETCH(int, cr);
        QFETCH(QRgb, expected);
        YCbCrMatrix coefficients;
        QVERIFY(YCbCrMatrix::fromCode(matrix, fullRange, coefficients));
        const uint8_t luma = uint8_t(y), blue = uint8_t(cb), red = uint8_t(cr);
        YCbCrPlanes planes;
        planes.y = &luma;
        planes.cb = &blue;
        planes.cr = &red;
        QRgb seen = 0;
        yCbCrRowsToRgb(planes, coefficients, 1, 0, 1, &seen, 1);
        QVERIFY2(
            std::abs(qRed(seen) - qRed(expected)) <= 2 &&
                std::abs(qGreen(seen) - qGreen(expected)) <= 2 &&
                std::abs(qBlue(seen) - qBlue(expected)) <= 2 && qAlpha(seen) == 255,
            qPrintable(
                QStringLiteral("%1 %2 %3").arg(qRed(seen)).arg(qGreen(seen)).arg(qBlue(seen))));
    }

    void otherMatricesAreNotTaken() {
        YCbCrMatrix coefficients;
        for (const int code : {0, 8, 12, 13, 14, 99}) // identity, YCgCo, derived, ICtCp, ...
            QVERIFY2(!YCbCrMatrix::fromCode(code, true, coefficients),
                     qPrintable(QString::number(code)));
    }

    void subsampledColourAtOddSizes_data() {
        QTest::addColumn<int>("shiftX");
        QTest::addColumn<int>("shiftY");
        QTest::newRow("4:2:0") << 1 << 1;
        QTest::newRow("4:2:2") << 1 << 0;
        QTest::newRow("4:4:4") << 0 << 0;
    }
    void subsampledColourAtOddSizes() {
        QFETCH(int, shiftX);
        QFETCH(int, shiftY);
        // 5 x 3 pixels of mid grey; every colour sample has a red of its own, so the red of a
        // pixel tells which sample it took.
        constexpr int kWidth = 5, kHeight = 3;
        const int colourWidth = (kWidth + (1 << shiftX) - 1) >> shiftX;
        const int colourHeight = (kHeight + (1 << shiftY) - 1) >> shiftY;
        const int stride = colourWidth + 3; // rows padded as decoders pad them
        std::vector<uint8_t> luma(size_t(8 * kHeight), 128);
        std::vector<uint8_t> cb(size_t(stride * colourHeight), 128);
        std::vector<uint8_t> cr(size_t(stride * colourHeight), 0);
        for (int cy = 0; cy < colourHeight; ++cy)
            for (int cx = 0; cx < colourWidth; ++cx)
                cr[size_t(cy * stride + cx)] = uint8_t(100 + 10 * (cy * colourWidth + cx));
        YCbCrPlanes planes;
        planes.y = luma.data();
        planes.yStride = 8;
        planes.cb = cb.data();
        planes.cr = cr.data();
        planes.cStride = stride;
        planes.shiftX = shiftX;
        planes.shiftY = shiftY;
        YCbCrMatrix full;
        QVERIFY(YCbCrMatrix::fromCode(6, true, full));
        const auto redOf = [&](int cx, int cy) {
            QRgb one = 0;
            const uint8_t grey = 128, blue = 128;
            const uint8_t red = cr[size_t(cy * stride + cx)];
            YCbCrPlanes single;
            single.y = &grey;
            single.cb = &blue;
            single.cr = &red;
            yCbCrRowsToRgb(single, full, 1, 0, 1, &one, 1);
            return qRed(one);
        };
        // The lower two rows, as a band that starts below the top, into a wider buffer.
        constexpr int kOutStride = 7;
        std::vector<QRgb> out(size_t(kOutStride * 2), 0);
        yCbCrRowsToRgb(planes, full, kWidth, 1, 2, out.data(), kOutStride);
        for (int row = 0; row < 2; ++row)
            for (int x = 0; x < kWidth; ++x) {
                const int y = row + 1;
                QCOMPARE(qRed(out[size_t(row * kOutStride + x)]), redOf(x >> shiftX, y >> shiftY));
            }
        QCOMPARE(out[size_t(kOutStride - 1)], QRgb(0)); // nothing beyond the width is written
    }
};

QTEST_GUILESS_MAIN(YCbCrTest)
#include "tst_YCbCr.moc"
