/*
 * Checks decodePicture against pictures that Qt's writers make at test time and a few checked-in
 * files. It checks the load result, pixel colours, the decoded and full sizes, whether the picture
 * was reduced, and the format and decoder it reports; jpegLayout is checked separately on raw
 * bytes. Each data function builds rows and its test fetches them, writes a file into the test
 * object's temporary folder, decodes it with a size bound and compares. Rows that reuse a file
 * name simply overwrite it, so no test relies on files left behind by another.
 */
#include "HugePictures.h"
#include "TestPictures.h"
#include "decodehelper/PictureDecoder.h"
#include "decodehelper/ShrinkingReaders.h"
#include "decoding/LoadResult.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <functional>

using namespace vantrel;
using namespace vantrel::testing;

// Registering std::function lets a QTest data column carry a byte maker, so badInput builds each
// file's bytes only when its row runs; a null maker means no file is written.
Q_DECLARE_METATYPE(std::function<QByteArray()>)

namespace {

// Folder of the checked-in pictures, such as the two-frame GIF and the CMYK JPEG, taken from the
// VANTREL_TEST_DATA build definition.
const QString kData = QStringLiteral(VANTREL_TEST_DATA);

// The 64x48 sample: the tests expect the first colour near (8, 8) and the second near (56, 40).
QImage sampleImage() {
    return markedQuarter(QSize(64, 48), QColor(220, 30, 30), QColor(30, 30, 220));
}

} // namespace

// All files go into m_dir, which QTemporaryDir removes when the test object is destroyed.
class PictureDecoderTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Returns an empty path when Qt cannot write the format; callers turn that into a failed
    // QVERIFY rather than decoding a missing file.
    QString writeSample(const char* format) const {
        const QString file = path(QStringLiteral("sample.") + QLatin1String(format));
        if (!writeImage(sampleImage(), file, format))
            return {};
        return file;
    }

private Q_SLOTS:
    void formats_data() {
        QTest::addColumn<QByteArray>("format");
        for (const char* format : {"jpeg", "png", "bmp", "webp", "tiff"})
            QTest::newRow(format) << QByteArray(format);
    }

    // The 1920x1080 bound is larger than 64x48, so the picture keeps its own size and is not
    // marked reduced.
    void formats() {
        QFETCH(QByteArray, format);
        const QString file = writeSample(format.constData());
        QVERIFY2(!file.isEmpty(), "Qt can write the format");
        const DecodedPicture picture = decodePicture(file, QSize(1920, 1080));
        QCOMPARE(picture.loadResult, loadresult::Ok);
        QCOMPARE(picture.image.size(), QSize(64, 48));
        QVERIFY(!picture.reduced);
        QVERIFY(near(picture.image.pixel(8, 8), QColor(220, 30, 30)));
        QVERIFY(near(picture.image.pixel(56, 40), QColor(30, 30, 220)));
    }

    // A PNG under a .jpg name still decodes, so the reader is chosen from the bytes, not the
    // suffix.
    void contentDecidesTheFormatNotTheName() {
        const QString file = path(QStringLiteral("really-a-png.jpg"));
        QVERIFY(writeImage(sampleImage(), file, "png"));
        const DecodedPicture picture = decodePicture(file, {});
        QCOMPARE(picture.loadResult, loadresult::Ok);
        QCOMPARE(picture.image.size(), QSize(64, 48));
    }

    // The first frame is green at (12, 8); a decoder that showed a later frame would fail the
    // colour check.
    void gifShowsItsFirstFrame() {
        const DecodedPicture picture =
            decodePicture(kData + QStringLiteral("/two-frame-gif-shows-first-frame.gif"), {});
        QCOMPARE(picture.loadResult, loadresult::Ok);
        QCOMPARE(picture.image.size(), QSize(24, 16));
        QVERIFY(near(picture.image.pixel(12, 8), QColor(0x20, 0xc0, 0x20)));
    }

    // The tolerance is 40 because the colour has gone through a CMYK-to-RGB conversion; on failure
    // the message shows the colour actually read.
    void cmykJpegComesOutInColour() {
        const DecodedPicture picture =
            decodePicture(kData + QStringLiteral("/cmyk-jpeg-must-decode-to-rgb.jpg"), {});
        QCOMPARE(picture.loadResult, loadresult::Ok);
        QVERIFY2(near(picture.image.pixel(12, 8), QColor(0xe0, 0x20, 0x20), 40),
                 qPrintable(QColor(picture.image.pixel(12, 8)).name()));
    }

    // A 16-bit RGBA64 PNG must come out in one of the two 32-bit formats; a tolerance of 2 allows
    // for rounding 16 bits down to 8.
    void sixteenBitPng() {
        QImage deep(32, 16, QImage::Format_RGBA64);
        deep.fill(QColor(10, 200, 90));
        const QString file = path(QStringLiteral("deep.png"));
        QVERIFY(deep.save(file));
        const DecodedPicture picture = decodePicture(file, {});
        QCOMPARE(picture.loadResult, loadresult::Ok);
        QVERIFY(near(picture.image.pixel(5, 5), QColor(10, 200, 90), 2));
        QVERIFY(picture.image.format() == QImage::Format_RGB32 ||
                picture.image.format() == QImage::Format_ARGB32_Premultiplied);
    }

    // Worked example: fitting 1600x1200 into 200x200 keeps the aspect, so the scale is 200/1600 =
    // 0.125 and the height is 1200 x 0.125 = 150, giving 200x150, while fullSize keeps 1600x1200.
    void largePicturesAreDecodedAtTheSizeShown() {
        const QString file = path(QStringLiteral("large.jpg"));
        QVERIFY(writeImage(markedQuarter(QSize(1600, 1200), Qt::red, Qt::blue), file, "jpeg"));
        const DecodedPicture picture = decodePicture(file, QSize(200, 200));
        QCOMPARE(picture.loadResult, loadresult::Ok);
        QCOMPARE(picture.image.size(), QSize(200, 150));
        QCOMPARE(picture.fullSize, QSize(1600, 1200));
        QVERIFY(picture.reduced);
    }

    // The stored picture is 64x32 with its top-left quarter centred at (16, 8). Values 5 to 8 swap
    // the axes into 32x64. For example, 6 turns the picture a quarter clockwise, mapping (x, y) to
    // (31 - y, x), so the mark lands near (24, 16).
    void exifOrientation_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("mark"); // where the stored top-left quarter ends up
        const QSize wide(64, 32), tall(32, 64);
        QTest::newRow("1 as stored") << 1 << wide << QPoint(16, 8);
        QTest::newRow("2 mirrored") << 2 << wide << QPoint(48, 8);
        QTest::newRow("3 half turn") << 3 << wide << QPoint(48, 24);
        QTest::newRow("4 flipped") << 4 << wide << QPoint(16, 24);
        QTest::newRow("5 transposed") << 5 << tall << QPoint(8, 16);
        QTest::newRow("6 quarter clockwise") << 6 << tall << QPoint(24, 16);
        QTest::newRow("7 transversed") << 7 << tall << QPoint(24, 48);
        QTest::newRow("8 quarter anticlockwise") << 8 << tall << QPoint(8, 48);
    }

    void exifOrientation() {
        QFETCH(int, orientation);
        QFETCH(QSize, size);
        QFETCH(QPoint, mark);
        // Each row rewrites plain.jpg and derives its own turned-N.jpg by passing the plain bytes
        // through withOrientation with the row's value.
        const QString plain = path(QStringLiteral("plain.jpg"));
        QVERIFY(writeImage(markedQuarter(QSize(64, 32), Qt::red, Qt::blue), plain, "jpeg"));
        const QString turned = path(QStringLiteral("turned-%1.jpg").arg(orientation));
        QVERIFY(writeBytes(turned, withOrientation(readAll(plain), orientation)));

        const DecodedPicture picture = decodePicture(turned, {});
        QCOMPARE(picture.loadResult, loadresult::Ok);
        QCOMPARE(picture.image.size(), size);
        QVERIFY(near(picture.image.pixel(mark), Qt::red, 40));

        // Reduced decoding fits the upright picture, whichever way it is stored.
        const DecodedPicture small = decodePicture(turned, QSize(16, 16));
        // For value 6 the upright size is 32x64, and 16x16 with the aspect kept gives 8x16;
        // fullSize reports the upright 32x64, not the stored 64x32.
        QCOMPARE(small.image.size(), size.scaled(16, 16, Qt::KeepAspectRatio));
        QCOMPARE(small.fullSize, size);
    }

    // Each row gives a file name, a byte maker and the expected load result, compared as a plain
    // int.
    void badInput_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::function<QByteArray()>>("make"); // null: leave the file missing
        QTest::addColumn<int>("code");
        // Each maker encodes sampleImage in memory through QImageWriter, so every call gives fresh
        // bytes of the named format.
        const auto sample = [](const char* format) {
            return [format] {
                QBuffer buffer;
                QByteArray bytes;
                QImageWriter writer(&buffer, format);
                buffer.setBuffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                writer.write(sampleImage());
                return bytes;
            };
        };
        // Cut inside the first picture's data (the GIF's first frame lies in its first half).
        const auto cut = [](std::function<QByteArray()> make, double share) {
            // Keeps the leading share of the bytes, truncated toward zero: for example, 0.5 of
            // 1001 bytes keeps 500.
            return [make, share] {
                const QByteArray whole = make();
                return whole.left(
                    static_cast<qsizetype>(static_cast<double>(whole.size()) * share));
            };
        };
        // Every byte from index 16 on becomes (i x 7919) & 0xff; at i = 16 that is 126704 & 0xff =
        // 0xf0. The first 16 bytes still look like the format.
        const auto scrambled = [](std::function<QByteArray()> make) {
            return [make] {
                QByteArray bytes = make();
                for (qsizetype i = 16; i < bytes.size(); ++i)
                    bytes[i] = static_cast<char>((i * 7919) & 0xff);
                return bytes;
            };
        };
        const auto gif = [] {
            return readAll(kData + QStringLiteral("/two-frame-gif-shows-first-frame.gif"));
        };
        const auto nothing = [] {
            return QByteArray();
        };
        const auto text = [] {
            return QByteArray("Not a picture at all, just some words.\n");
        };
        using Make = std::function<QByteArray()>;

        // A null maker leaves the file absent.
        QTest::newRow("missing file") << QStringLiteral("missing.jpg") << Make() << -1;
        QTest::newRow("text named .jpg") << QStringLiteral("words.jpg") << Make(text) << -2;
        QTest::newRow("text named .psd") << QStringLiteral("words.psd") << Make(text) << -17;
        // Read now, so a name alone no longer says "not supported".
        QTest::newRow("text named .heic") << QStringLiteral("words.heic") << Make(text) << -2;
        // hugePngHeader(50000, 50000) supplies a PNG that declares 50000x50000.
        QTest::newRow("huge PNG") << QStringLiteral("huge.png")
                                  << Make([] { return hugePngHeader(50000, 50000); }) << -7;
        // Each of the four formats gets an empty, a truncated and a scrambled row. The GIF starts
        // from the checked-in file and is cut at 0.4; jpg maps to Qt's writer name jpeg.
        for (const char* format : {"jpg", "png", "gif", "webp"}) {
            const QString suffix = QLatin1String(format);
            const Make whole = suffix == QLatin1String("gif")
                                   ? Make(gif)
                                   : Make(sample(suffix == QLatin1String("jpg") ? "jpeg" : format));
            QTest::addRow("zero bytes %s", format)
                << QStringLiteral("empty.") + suffix << Make(nothing) << -6;
            QTest::addRow("truncated %s", format)
                << QStringLiteral("half.") + suffix
                << Make(cut(whole, suffix == QLatin1String("gif") ? 0.4 : 0.5)) << -11;
            QTest::addRow("corrupt %s", format)
                << QStringLiteral("corrupt.") + suffix << Make(scrambled(whole)) << -11;
        }
    }

    // Removing the file first guarantees the missing-file row finds nothing, whatever an earlier
    // row wrote.
    void badInput() {
        QFETCH(QString, name);
        QFETCH(std::function<QByteArray()>, make);
        QFETCH(int, code);
        const QString file = path(name);
        QFile::remove(file);
        if (make)
            QVERIFY(writeBytes(file, make()));
        const DecodedPicture picture = decodePicture(file, QSize(800, 600));
        QCOMPARE(int(picture.loadResult), code);
        // The image must be null exactly when the code is not zero.
        QCOMPARE(picture.image.isNull(), code != 0);
    }

    // A small file that declares a huge picture is refused before the memory is taken, unless
    // the decoder can read it reduced within the budget (a baseline JPEG).
    void hugeDeclaredPictures_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("code");
        for (const QString& kind : hugeKinds()) {
            // Only the baseline JPEG is expected to decode (code 0); every other huge kind must
            // give OutOfMemory.
            const bool reducible = kind == QLatin1String("baseline.jpg");
            QTest::newRow(qPrintable(kind)) << kind << int(reducible ? 0 : loadresult::OutOfMemory);
        }
    }
    void hugeDeclaredPictures() {
        QFETCH(QString, kind);
        QFETCH(int, code);
        const QString file = path(kind);
        QVERIFY(writeBytes(file, hugeDeclared(kind, QSize(20000, 20000))));
        const DecodedPicture picture = decodePicture(file, QSize(800, 600));
        QCOMPARE(int(picture.loadResult), code);
        // A successful decode still reports the declared 20000x20000 as fullSize, while the image
        // fits inside 800x600.
        if (code == 0) {
            QCOMPARE(picture.fullSize, QSize(20000, 20000));
            QVERIFY(picture.image.width() <= 800 && picture.image.height() <= 600);
        }
    }

    // Files in several scans are the ones libjpeg must hold whole, whatever size they show at.
    void jpegLayoutTellsTheScans_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("isJpeg");
        QTest::addColumn<bool>("multipleScans");
        const QByteArray progressive = hugeJpeg(QSize(64, 64), true);
        QTest::newRow("progressive") << progressive << true << true;
        QTest::newRow("progressive 20000 x 20000")
            << hugeJpeg(QSize(20000, 20000), true) << true << true;
        QTest::newRow("baseline: one scan")
            << hugeJpeg(QSize(20000, 20000), false) << true << false;
        // A JPEG frame header is FF C2, a two-byte length, a one-byte precision, then height and
        // width. Cutting at sof + 6 keeps only one byte of the height, so no layout can be read.
        const qsizetype sof = progressive.indexOf("\xff\xc2");
        QTest::newRow("cut in its frame header") << progressive.left(sof + 6) << false << false;
        QTest::newRow("no JPEG") << QByteArray("GIF89a....") << false << false;
        QTest::newRow("nothing") << QByteArray() << false << false;
    }
    void jpegLayoutTellsTheScans() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, isJpeg);
        QFETCH(bool, multipleScans);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        // jpegLayout reads from any open QIODevice; it gives nothing for non-JPEG bytes, an empty
        // buffer or a frame header that was cut short.
        const std::optional<JpegLayout> layout = jpegLayout(buffer);
        QCOMPARE(layout.has_value(), isJpeg);
        if (layout)
            QCOMPARE(layout->multipleScans, multipleScans);
    }

    // The picture says which format it was read as and what decoded it, for the debugging log:
    // the row readers only for a picture shown smaller (or a JPEG in several scans, at any
    // size), Qt's reader for the rest; nothing for a file no reader takes.
    void saysWhatReadIt_data() {
        QTest::addColumn<QByteArray>("writer");
        QTest::addColumn<bool>("progressive");
        QTest::addColumn<QSize>("bound");
        QTest::addColumn<QByteArray>("readAs");
        QTest::addColumn<QByteArray>("decoder");
        // A null QSize bound decodes the picture at its own size.
        const QSize own;
        const QSize smaller(32, 32);
        const QByteArray qt("Qt's reader");
        QTest::newRow("jpeg smaller, one scan")
            << QByteArray("jpeg") << false << smaller << QByteArray("jpeg") << qt;
        QTest::newRow("jpeg in several scans") << QByteArray("jpeg") << true << own
                                               << QByteArray("jpeg") << QByteArray("libjpeg rows");
        QTest::newRow("png smaller") << QByteArray("png") << false << smaller << QByteArray("png")
                                     << QByteArray("libpng rows");
        QTest::newRow("png at its size")
            << QByteArray("png") << false << own << QByteArray("png") << qt;
        QTest::newRow("tiff smaller") << QByteArray("tiff") << false << smaller
                                      << QByteArray("tiff") << QByteArray("libtiff rows");
        QTest::newRow("webp smaller") << QByteArray("webp") << false << smaller
                                      << QByteArray("webp") << QByteArray("libwebp rows");
        QTest::newRow("bmp smaller")
            << QByteArray("bmp") << false << smaller << QByteArray("bmp") << qt;
        // The no-picture row writes 256 bytes of 'x', which no reader takes, so format and decoder
        // stay empty and the load result is not Ok.
        QTest::newRow("no picture") << QByteArray() << false << own << QByteArray() << QByteArray();
    }
    void saysWhatReadIt() {
        QFETCH(QByteArray, writer);
        QFETCH(bool, progressive);
        QFETCH(QSize, bound);
        QFETCH(QByteArray, readAs);
        QFETCH(QByteArray, decoder);
        const QString file = path(QStringLiteral("said.") + QString::fromLatin1(writer));
        QFile::remove(file);
        if (writer.isEmpty()) {
            QVERIFY(writeBytes(file, QByteArray(256, 'x')));
        } else {
            QImageWriter image(file, writer);
            // Progressive writing produces the JPEG in several scans; for the other rows it is set
            // to false.
            image.setProgressiveScanWrite(progressive);
            QVERIFY(image.write(sampleImage()));
        }
        const DecodedPicture picture = decodePicture(file, bound);
        QCOMPARE(picture.loadResult == loadresult::Ok, !readAs.isEmpty());
        QCOMPARE(picture.format, readAs);
        QCOMPARE(picture.decoder, decoder);
    }

    // An empty path gives FileNotFound, while the folder itself and a folder named folder.jpg both
    // give ReadError: a picture suffix does not make a directory readable.
    void emptyPathAndFolder() {
        QCOMPARE(decodePicture(QString(), {}).loadResult, loadresult::FileNotFound);
        QCOMPARE(decodePicture(m_dir.path(), {}).loadResult, loadresult::ReadError);
        QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.jpg")));
        QCOMPARE(decodePicture(path(QStringLiteral("folder.jpg")), {}).loadResult,
                 loadresult::ReadError);
    }
};

// QTEST_GUILESS_MAIN runs the tests without a GUI application, and the moc include is needed
// because the Q_OBJECT class lives in this .cpp file.
QTEST_GUILESS_MAIN(PictureDecoderTest)
#include "tst_PictureDecoder.moc"
