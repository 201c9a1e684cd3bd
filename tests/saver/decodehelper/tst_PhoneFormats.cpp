// HEIC, AVIF and JPEG XL through the one picture decoder, from files that the formats' own
// encoders make from pictures the test draws.

#include "HugePictures.h"
#include "TestPictures.h"
#include "decodehelper/AreaShrinker.h"
#include "decodehelper/Codec.h"
#include "decodehelper/PictureDecoder.h"
#include "decoding/LoadResult.h"

#include <QColorSpace>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// markedQuarter draws kMark in the top-left quarter and kRest elsewhere; the two colours lie far
// apart, so near() can tell them apart even after lossy coding.
const QColor kMark(220, 30, 30);
const QColor kRest(30, 30, 220);

/// Turns a HEIF file's `pixi` property (16 bytes) into an `irot` of the same length, so that
/// the item it belongs to is turned `quarters` times anti-clockwise; nothing moves in the file.
QByteArray withHeifTurn(QByteArray heif, int quarters) {
    // `at` points at the box type, and the four bytes before it hold the box's big-endian size;
    // the file is left alone unless that size is exactly 16.
    const qsizetype at = heif.indexOf("pixi");
    if (at < 4 || qFromBigEndian<quint32>(heif.constData() + at - 4) != 16)
        return {};
    // The 12 bytes from the type on become "irot", the quarter count in the first payload byte,
    // and zeros, so the box keeps its 16 bytes and no offset elsewhere in the file moves.
    heif.replace(at, 12, QByteArray("irot") + char(quarters) + QByteArray(7, '\0'));
    return heif;
}

/// Every `ispe` (the item's declared size) of a HEIF or AVIF file set to `size`.
QByteArray withDeclaredSize(QByteArray file, QSize size) {
    // Each search restarts four bytes after the last match; width and height are the 32-bit values
    // 8 and 12 bytes after the type, past the version and flags.
    for (qsizetype at = file.indexOf("ispe"); at >= 0; at = file.indexOf("ispe", at + 4)) {
        qToBigEndian<quint32>(quint32(size.width()), file.data() + at + 8);
        qToBigEndian<quint32>(quint32(size.height()), file.data() + at + 12);
    }
    return file;
}

/// A HEIF file whose grid (heif-enc keeps its descriptor in `idat`) says it makes a picture of
/// `side` x `side`, while the item's declared size stays small.
QByteArray withGridSize(QByteArray heif, quint16 side) {
    const qsizetype at = heif.indexOf("idat");
    // The flags byte follows the version byte; when it is zero the output width and height are
    // 16-bit values at 8 and 10 bytes after the type.
    if (at < 0 || heif.at(at + 5) != 0) // 16-bit sizes
        return {};
    qToBigEndian<quint16>(side, heif.data() + at + 8);
    qToBigEndian<quint16>(side, heif.data() + at + 10);
    return heif;
}

/// A HEIF file whose primary item names an item that is not there.
QByteArray withoutPrimary(QByteArray heif) {
    // The 16-bit item id after the version and flags is pointed at 999; a file without `pitm`
    // comes back unchanged.
    const qsizetype at = heif.indexOf("pitm");
    if (at >= 0)
        qToBigEndian<quint16>(quint16(999), heif.data() + at + 8);
    return heif;
}

/// Pixels at the four quarters' middles of an upright picture: top left, top right, bottom left.
struct Quarters {
    QRgb topLeft, topRight, bottomLeft;
};
// For 64 x 48 the samples fall at (16,12), (48,12) and (16,36); the bottom-right quarter is never
// sampled.
Quarters quarters(const QImage& image) {
    const int w = image.width(), h = image.height();
    return {image.pixel(w / 4, h / 4), image.pixel(3 * w / 4, h / 4),
            image.pixel(w / 4, 3 * h / 4)};
}

} // namespace

// Every test and data function writes its files into the one temporary directory held here, so
// rows that reuse a name overwrite each other's files.
class PhoneFormatsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    /// Encodes `source` (a PNG or JPEG) to `format`; `extra` goes to the encoder.
    bool encodeTo(const QString& format, const QString& source, const QString& target,
                  const QStringList& extra = {}) {
        // x265's own thread pool waits for its threads by spinning, which on a busy machine
        // makes one small picture take seconds: one thread does it as quickly here.
        if (format == QLatin1String("heic"))
            return runTool(QStringLiteral("heif-enc"),
                           QStringList{QStringLiteral("-q"), QStringLiteral("90"),
                                       QStringLiteral("-p"), QStringLiteral("x265:pools=none")} +
                               extra + QStringList{QStringLiteral("-o"), target, source});
        // avifenc gets its speed and quantizer range first, then the caller's options, then source
        // and target.
        if (format == QLatin1String("avif"))
            return runTool(QStringLiteral("avifenc"),
                           QStringList{QStringLiteral("-s"), QStringLiteral("8"),
                                       QStringLiteral("--min"), QStringLiteral("0"),
                                       QStringLiteral("--max"), QStringLiteral("10")} +
                               extra + QStringList{source, target});
        // Any format other than heic and avif goes to cjxl, whose extra options come after the two
        // paths.
        return runTool(QStringLiteral("cjxl"), QStringList{source, target} + extra);
    }

    /// A picture of `format` from `image`, through a PNG the test writes.
    QString made(const QString& format, const QString& name, const QImage& image,
                 const QStringList& extra = {}) {
        const QString png = path(name + QStringLiteral(".png"));
        const QString target = path(name + u'.' + format);
        // An empty path tells the caller that writing the PNG or encoding it failed; the callers
        // check this with isEmpty.
        if (!writeImage(image, png, "png") || !encodeTo(format, png, target, extra))
            return {};
        return target;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void decodesInItsColoursAndSize_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<bool>("deep"); // the source is 16-bit, the file 10-bit
        // Only the heic 10-bit row converts its source to 16 bits per channel before encoding.
        QTest::newRow("heic") << "heic" << QStringList() << false;
        QTest::newRow("heic 10-bit") << "heic" << QStringList{"-b", "10"} << true;
        QTest::newRow("avif") << "avif" << QStringList() << false;
        QTest::newRow("avif 10-bit") << "avif" << QStringList{"-d", "10"} << false;
        QTest::newRow("avif 12-bit 4:4:4")
            << "avif" << QStringList{"-d", "12", "-y", "444"} << false;
        QTest::newRow("jxl") << "jxl" << QStringList() << false;
        QTest::newRow("jxl lossless") << "jxl" << QStringList{"-d", "0"} << false;
    }
    void decodesInItsColoursAndSize() {
        QFETCH(QString, format);
        QFETCH(QStringList, extra);
        QFETCH(bool, deep);
        QImage source = markedQuarter(QSize(64, 48), kMark, kRest);
        if (deep)
            source.convertTo(QImage::Format_RGBX64);
        // The data tag, with spaces turned into hyphens, gives each row its own file name.
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        const QString file = made(format, name, source, extra);
        QVERIFY(!file.isEmpty());

        // An empty bound means the whole picture: the stored size, not marked reduced, in 32-bit
        // RGB.
        const DecodedPicture full = decodePicture(file, QSize());
        QCOMPARE(full.loadResult, loadresult::Ok);
        QCOMPARE(full.image.size(), QSize(64, 48));
        QCOMPARE(full.fullSize, QSize(64, 48));
        QVERIFY(!full.reduced);
        QCOMPARE(full.image.format(), QImage::Format_RGB32);
        const Quarters at = quarters(full.image);
        QVERIFY2(near(at.topLeft, kMark), qPrintable(QColor(at.topLeft).name()));
        QVERIFY2(near(at.topRight, kRest), qPrintable(QColor(at.topRight).name()));
        QVERIFY2(near(at.bottomLeft, kRest), qPrintable(QColor(at.bottomLeft).name()));

        // Shown smaller: scaled to fit, the full size still told.
        const DecodedPicture small = decodePicture(file, QSize(32, 32));
        QCOMPARE(small.loadResult, loadresult::Ok);
        QCOMPARE(small.image.size(), QSize(32, 24));
        QCOMPARE(small.fullSize, QSize(64, 48));
        QVERIFY(small.reduced);
        QVERIFY(near(quarters(small.image).topLeft, kMark));
    }

    // A picture of one colour shows that colour all over, whole and shown smaller: the colour
    // conversion takes each pixel's own colour samples, whatever the picture holds.
    void onePlainColourAllOver_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QColor>("colour");
        const QList<QPair<const char*, QColor>> colours{
            {"red", QColor(255, 0, 0)},       {"green", QColor(0, 255, 0)},
            {"blue", QColor(0, 0, 255)},      {"cyan", QColor(0, 255, 255)},
            {"magenta", QColor(255, 0, 255)}, {"yellow", QColor(255, 255, 0)},
            {"orange", QColor(255, 128, 0)},  {"grey", QColor(128, 128, 128)}};
        // Three formats times eight colours give 24 rows, tagged like "heic red".
        for (const char* format : {"heic", "avif", "jxl"}) {
            for (const auto& [name, colour] : colours) {
                QTest::addRow("%s %s", format, name) << QString::fromLatin1(format) << colour;
            }
        }
    }
    void onePlainColourAllOver() {
        QFETCH(QString, format);
        QFETCH(QColor, colour);
        QImage source(640, 480, QImage::Format_RGB32);
        source.fill(colour);
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        const QString file = made(format, name, source);
        QVERIFY(!file.isEmpty());
        // Each file is checked whole and fitted into 320 x 320, sampling every seventh pixel along
        // each row and column.
        for (const QSize bound : {QSize(), QSize(320, 320)}) {
            const DecodedPicture picture = decodePicture(file, bound);
            QCOMPARE(picture.loadResult, loadresult::Ok);
            const QImage& image = picture.image;
            for (int y = 0; y < image.height(); y += 7) {
                for (int x = 0; x < image.width(); x += 7) {
                    const QColor seen = image.pixelColor(x, y);
                    QVERIFY2(near(seen.rgb(), colour),
                             qPrintable(QStringLiteral("%1 at %2,%3 of %4x%5")
                                            .arg(seen.name())
                                            .arg(x)
                                            .arg(y)
                                            .arg(image.width())
                                            .arg(image.height())));
                }
            }
        }
    }

    void turnedOnceTheRightWayUp_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("markAt"); // where the top-left mark must be seen
        QTest::addColumn<QSize>("size");
        const QSize wide(64, 48), tall(48, 64);

        // The plain JPEG is stored wide with the mark top left; the exif6 copy is the same bytes
        // with orientation 6 added, which shows it turned a quarter clockwise and so moves the
        // mark to the top right.
        const QString plain = path(QStringLiteral("turn-plain.jpg"));
        const QString exif6 = path(QStringLiteral("turn-exif6.jpg"));
        QVERIFY(writeImage(markedQuarter(QSize(64, 48), kMark, kRest), plain, "jpeg"));
        QVERIFY(writeBytes(exif6, withOrientation(readAll(plain), 6)));

        // HEIF: the file's irot (a quarter anti-clockwise) counts; the EXIF orientation that
        // heif-enc carries over from the JPEG must not be applied on top of it.
        const QString heic = path(QStringLiteral("turn-exif6.heic"));
        QVERIFY(encodeTo(QStringLiteral("heic"), exif6, heic));
        const QString heicTurned = path(QStringLiteral("turn-irot1.heic"));
        // irot 1 turns a quarter anti-clockwise, so the top-left mark ends up bottom left and the
        // picture becomes tall.
        const QByteArray turned = withHeifTurn(readAll(heic), 1);
        QVERIFY(!turned.isEmpty());
        QVERIFY(writeBytes(heicTurned, turned));
        QTest::newRow("heic irot + exif") << heicTurned << "bottomLeft" << tall;
        // Without an irot, the EXIF orientation that heif-enc carried over is ignored: the picture
        // stays wide with the mark where it is stored.
        QTest::newRow("heic exif only") << heic << "topLeft" << wide;

        // AVIF: irot and imir from the encoder, applied by us, EXIF left alone.
        const QString avifTurned = path(QStringLiteral("turn-irot1.avif"));
        QVERIFY(encodeTo(QStringLiteral("avif"), plain, avifTurned, {"--irot", "1"}));
        QTest::newRow("avif irot") << avifTurned << "bottomLeft" << tall;
        const QString avifMirrored = path(QStringLiteral("turn-imir1.avif"));
        QVERIFY(encodeTo(QStringLiteral("avif"), plain, avifMirrored, {"--imir", "1"}));
        // imir 1 mirrors left to right, moving the mark to the top right.
        QTest::newRow("avif imir left-right") << avifMirrored << "topRight" << wide;
        const QString avifBoth = path(QStringLiteral("turn-both.avif"));
        // After the anti-clockwise quarter the mark sits bottom left; imir 0 then flips top to
        // bottom, bringing it back to the top left of a tall picture.
        QVERIFY(encodeTo(QStringLiteral("avif"), plain, avifBoth,
                         {"--irot", "1", "--imir", "0", "--ignore-exif"}));
        QTest::newRow("avif irot then imir") << avifBoth << "topLeft" << tall;
        const QString avifExif = path(QStringLiteral("turn-exif6.avif"));
        QVERIFY(encodeTo(QStringLiteral("avif"), exif6, avifExif));
        // Here avifenc turns the JPEG's orientation 6 into the file's own transform, giving the
        // same tall result with the mark top right.
        QTest::newRow("avif from exif") << avifExif << "topRight" << tall;

        // JPEG XL: the orientation in its header, which cjxl takes from the JPEG's EXIF.
        const QString jxl = path(QStringLiteral("turn-exif6.jxl"));
        QVERIFY(encodeTo(QStringLiteral("jxl"), exif6, jxl));
        QTest::newRow("jxl orientation") << jxl << "topRight" << tall;
        const QString jxlPixels = path(QStringLiteral("turn-exif6-pixels.jxl"));
        // With --lossless_jpeg=0 cjxl encodes the pixels instead of keeping the JPEG data, and the
        // orientation still has to come through.
        QVERIFY(encodeTo(QStringLiteral("jxl"), exif6, jxlPixels, {"--lossless_jpeg=0"}));
        QTest::newRow("jxl orientation, pixels") << jxlPixels << "topRight" << tall;
    }
    void turnedOnceTheRightWayUp() {
        QFETCH(QString, file);
        QFETCH(QString, markAt);
        QFETCH(QSize, size);
        const DecodedPicture picture = decodePicture(file, QSize());
        QCOMPARE(picture.loadResult, loadresult::Ok);
        QCOMPARE(picture.image.size(), size);
        QCOMPARE(picture.fullSize, size);
        const Quarters at = quarters(picture.image);
        const QRgb mark = markAt == QLatin1String("topLeft")    ? at.topLeft
                          : markAt == QLatin1String("topRight") ? at.topRight
                                                                : at.bottomLeft;
        QVERIFY2(near(mark, kMark), qPrintable(QColor(mark).name()));
        // Exactly one sampled quarter may carry the mark, so a turn applied twice or a mirror
        // added on top shows up as a failure.
        const int marks = int(near(at.topLeft, kMark)) + int(near(at.topRight, kMark)) +
                          int(near(at.bottomLeft, kMark));
        QCOMPARE(marks, 1);
    }

    void heifThumbnailServesSmallSizes() {
        const QString png = path(QStringLiteral("thumbnailed.png"));
        QVERIFY(writeImage(markedQuarter(QSize(64, 48), kMark, kRest), png, "png"));
        const QString file = path(QStringLiteral("thumbnailed.heic"));
        // -t 32 makes heif-enc store a thumbnail no larger than 32, which is 32 x 24 for this
        // picture.
        QVERIFY(encodeTo(QStringLiteral("heic"), png, file, {"-t", "32"}));
        // The picture itself (its second `ispe`, after the tile's) made to declare ten times its
        // size: that size is told only when its 32 x 24 thumbnail, of the same shape, was
        // decoded in its place (the picture's own decode gives its true 64 x 48).
        QByteArray bytes = readAll(file);
        const qsizetype ispe = bytes.indexOf("ispe", bytes.indexOf("ispe") + 4);
        QVERIFY(ispe > 0);
        // Checking the old width first makes sure the patch lands on the picture's own `ispe` and
        // not the thumbnail's.
        QCOMPARE(qFromBigEndian<quint32>(bytes.constData() + ispe + 8), 64u);
        qToBigEndian<quint32>(640, bytes.data() + ispe + 8);
        qToBigEndian<quint32>(480, bytes.data() + ispe + 12);
        const QString large = path(QStringLiteral("thumbnailed-large.heic"));
        QVERIFY(writeBytes(large, bytes));

        // Bound 16 x 16 fits 640 x 480 to 16 x 12; a full size of 640 x 480 can only come from the
        // patched declaration, read while the thumbnail supplied the pixels.
        const DecodedPicture small = decodePicture(large, QSize(16, 16));
        QCOMPARE(small.loadResult, loadresult::Ok);
        QCOMPARE(small.image.size(), QSize(16, 12));
        QCOMPARE(small.fullSize, QSize(640, 480));
        QVERIFY(small.reduced);
        const Quarters at = quarters(small.image);
        QVERIFY(near(at.topLeft, kMark) && near(at.topRight, kRest) && near(at.bottomLeft, kRest));

        // A picture turned by its irot while its thumbnail is not: the picture itself decodes.
        const QString turned = path(QStringLiteral("thumbnailed-turned.heic"));
        QVERIFY(writeBytes(turned, withHeifTurn(readAll(file), 1)));
        // The turned picture is 48 x 64; fitted into 24 x 24 its scale is 24/64, so it comes out
        // 18 x 24 with the mark bottom left.
        const DecodedPicture upright = decodePicture(turned, QSize(24, 24));
        QCOMPARE(upright.loadResult, loadresult::Ok);
        QCOMPARE(upright.image.size(), QSize(18, 24));
        QVERIFY(near(quarters(upright.image).bottomLeft, kMark));
    }

    void shownSmallerMatchesTheWholeDecode_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<QString>("turn"); // how the file turns the picture, if it does
        // turn is empty for files stored upright, "irot" to patch a quarter turn into the HEIF,
        // "exif" to encode from a JPEG that carries orientation 6.
        QTest::newRow("heic 4:2:0") << "heic" << QStringList() << false << "";
        QTest::newRow("heic 4:2:2") << "heic" << QStringList{"-p", "chroma=422"} << false << "";
        QTest::newRow("heic 4:4:4") << "heic" << QStringList{"-p", "chroma=444"} << false << "";
        QTest::newRow("heic BT.709 video range")
            << "heic" << QStringList{"--matrix_coefficients", "1", "--full_range_flag", "0"}
            << false << "";
        QTest::newRow("heic BT.2020 4:4:4")
            << "heic" << QStringList{"--matrix_coefficients", "9", "-p", "chroma=444"} << false
            << "";
        QTest::newRow("heic alpha") << "heic" << QStringList() << true << "";
        QTest::newRow("heic irot") << "heic" << QStringList() << false << "irot";
        QTest::newRow("avif 4:2:0") << "avif" << QStringList{"-y", "420"} << false << "";
        QTest::newRow("avif 4:4:4") << "avif" << QStringList{"-y", "444"} << false << "";
        QTest::newRow("avif 10-bit") << "avif" << QStringList{"-d", "10"} << false << "";
        QTest::newRow("avif alpha") << "avif" << QStringList() << true << "";
        QTest::newRow("jxl") << "jxl" << QStringList() << false << "";
        QTest::newRow("jxl lossless") << "jxl" << QStringList{"-d", "0"} << false << "";
        QTest::newRow("jxl alpha") << "jxl" << QStringList() << true << "";
        QTest::newRow("jxl orientation")
            << "jxl" << QStringList{"--lossless_jpeg=0"} << false << "exif";
    }
    void shownSmallerMatchesTheWholeDecode() {
        QFETCH(QString, format);
        QFETCH(QStringList, extra);
        QFETCH(bool, alpha);
        QFETCH(QString, turn);
        // 1001 x 667 keeps both sides odd and not a multiple of any usual block size.
        const QSize stored(1001, 667);
        const QImage source = textured(stored, alpha);
        const QString name = QStringLiteral("whole-") +
                             QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        QString file;
        if (turn == QLatin1String("exif")) {
            const QString jpeg = path(name + QStringLiteral(".jpg"));
            QVERIFY(writeImage(source, jpeg, "jpeg"));
            // The JPEG is written first and then rewritten in place with orientation 6 added to
            // its bytes.
            QVERIFY(writeBytes(jpeg, withOrientation(readAll(jpeg), 6)));
            file = path(name + u'.' + format);
            QVERIFY(encodeTo(format, jpeg, file, extra));
        } else {
            file = made(format, name, source, extra);
            QVERIFY(!file.isEmpty());
            if (turn == QLatin1String("irot")) {
                const QByteArray turned = withHeifTurn(readAll(file), 1);
                QVERIFY(!turned.isEmpty());
                QVERIFY(writeBytes(file, turned));
            }
        }
        // Either kind of turn is a quarter turn, so the upright size swaps width and height.
        const QSize upright = turn.isEmpty() ? stored : stored.transposed();

        // The whole picture as the format's own decoder gives it, upright, averaged down by
        // itself to the size shown.
        const QString png = path(name + QStringLiteral("-whole.png"));
        // The reference comes from each format's own command-line decoder; avifdec is asked for 8
        // bits per channel so the PNG compares directly with the 8-bit result.
        QVERIFY(format == QLatin1String("heic")
                    ? runTool(QStringLiteral("heif-convert"), {file, png})
                : format == QLatin1String("avif")
                    ? runTool(QStringLiteral("avifdec"),
                              {QStringLiteral("-d"), QStringLiteral("8"), file, png})
                    : runTool(QStringLiteral("djxl"), {file, png}));
        const QImage whole(png);
        QCOMPARE(whole.size(), upright);

        const DecodedPicture shown = decodePicture(file, QSize(300, 300));
        QCOMPARE(shown.loadResult, loadresult::Ok);
        QCOMPARE(shown.fullSize, upright);
        QVERIFY(shown.reduced);
        // Bound 300 x 300 with a wider-than-tall upright picture fits the width to 300, and the
        // result must match Qt's own KeepAspectRatio fit exactly.
        QCOMPARE(shown.image.size(), upright.scaled(300, 300, Qt::KeepAspectRatio));
        QCOMPARE(shown.image.format(),
                 alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        // The reference whole picture is averaged down by area to the shown size; the shown
        // picture must stay within a mean difference below 1 and no channel more than 8 apart.
        const QImage expected = shrinkByArea(whole, shown.image.size());
        QVERIFY(!expected.isNull());
        const ChannelDifference apart = channelDifference(shown.image, expected);
        QVERIFY2(
            apart.mean < 1.0 && apart.largest <= 8,
            qPrintable(QStringLiteral("mean %1, largest %2").arg(apart.mean).arg(apart.largest)));

        // Shown at its own size, pixel for pixel: the colours as the format's own conversion
        // gives them.
        const DecodedPicture own = decodePicture(file, QSize());
        QCOMPARE(own.loadResult, loadresult::Ok);
        QCOMPARE(own.image.size(), upright);
        // At full size the same limits compare the decoder's colour conversion with the format's
        // own one, pixel for pixel.
        const ChannelDifference pixels = channelDifference(own.image, whole);
        QVERIFY2(
            pixels.mean < 1.0 && pixels.largest <= 8,
            qPrintable(QStringLiteral("mean %1, largest %2").arg(pixels.mean).arg(pixels.largest)));
    }

    void alphaComesPremultiplied_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("heic") << "heic";
        QTest::newRow("avif") << "avif";
        QTest::newRow("jxl") << "jxl";
    }
    void alphaComesPremultiplied() {
        QFETCH(QString, format);
        // Left half opaque green, right half fully transparent.
        QImage source(64, 48, QImage::Format_ARGB32);
        source.fill(Qt::transparent);
        // Columns 0 to 31 are opaque green and the rest stays fully transparent; the samples at
        // (8,24) and (56,24) fall well inside each half.
        QPainter(&source).fillRect(0, 0, 32, 48, QColor(40, 200, 40));
        const QString file = made(format, QStringLiteral("alpha-") + format, source);
        QVERIFY(!file.isEmpty());
        const DecodedPicture picture = decodePicture(file, QSize());
        QCOMPARE(picture.loadResult, loadresult::Ok);
        QCOMPARE(picture.image.format(), QImage::Format_ARGB32_Premultiplied);
        const QRgb opaque = picture.image.pixel(8, 24);
        QVERIFY2(qAlpha(opaque) > 240 && near(opaque, QColor(40, 200, 40)),
                 qPrintable(QColor::fromRgba(opaque).name(QColor::HexArgb)));
        // Almost no alpha must remain in the transparent half, whatever its colour samples hold.
        QVERIFY(qAlpha(picture.image.pixel(56, 24)) < 16);
    }

    void wideGamutComesInSrgb_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("extra");
        QTest::newRow("heic") << "heic" << QStringList{"-p", "chroma=444"};
        QTest::newRow("avif") << "avif" << QStringList{"-y", "444"};
        QTest::newRow("jxl") << "jxl" << QStringList();
        QTest::newRow("jxl lossless") << "jxl" << QStringList{"-d", "0"};
    }
    void wideGamutComesInSrgb() {
        QFETCH(QString, format);
        QFETCH(QStringList, extra);
        // A flat colour in Display P3, which the PNG carries as an ICC profile.
        QImage source(64, 48, QImage::Format_RGB32);
        source.fill(QColor(60, 200, 90));
        // Tagging the picture Display P3 makes the PNG carry that profile, so the same numbers
        // mean a different colour.
        source.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
        const QColor expected(source.convertedToColorSpace(QColorSpace::SRgb).pixel(32, 24));
        // The sRGB reading must differ clearly from the raw red of 60, or a decoder that ignored
        // the profile would pass too.
        QVERIFY(std::abs(expected.red() - 60) > 20); // the two readings differ visibly
        const QString name = QStringLiteral("p3-") +
                             QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        const QString file = made(format, name, source, extra);
        QVERIFY(!file.isEmpty());
        const DecodedPicture picture = decodePicture(file, QSize());
        QCOMPARE(picture.loadResult, loadresult::Ok);
        const QRgb seen = picture.image.pixel(32, 24);
        // A tolerance of 10 allows for lossy coding while still telling the converted colour from
        // the raw one.
        QVERIFY2(near(seen, expected, 10),
                 qPrintable(QColor(seen).name() + QStringLiteral(" for ") + expected.name()));
    }

    void badFilesAreRefused_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<qint16>("code");
        const QImage picture = markedQuarter(QSize(64, 48), kMark, kRest);
        for (const QString& format :
             {QStringLiteral("heic"), QStringLiteral("avif"), QStringLiteral("jxl")}) {
            const QString good = made(format, QStringLiteral("bad-") + format, picture);
            QVERIFY(!good.isEmpty());
            const QByteArray bytes = readAll(good);
            // Each row writes its bytes to a file named after the case and format, such as
            // "cut-in-half-heic.heic", and expects that load result.
            const auto row = [&](const char* what, const QByteArray& content, qint16 code) {
                const QString file =
                    path(QStringLiteral("%1-%2.%3")
                             .arg(QString::fromLatin1(what).replace(u' ', u'-'), format, format));
                QVERIFY(writeBytes(file, content));
                QTest::addRow("%s %s", qPrintable(format), what) << file << code;
            };
            row("cut in half", bytes.left(bytes.size() / 2), loadresult::InvalidFormat);
            // Only the first 40 bytes are kept, so no picture data is left at all.
            row("cut after the header", bytes.left(40), loadresult::InvalidFormat);
            QByteArray scrambled = bytes;
            // From a third of the way in, every third byte is flipped with 0x5a, leaving the head
            // readable.
            for (qsizetype i = bytes.size() / 3; i < bytes.size(); i += 3)
                scrambled[i] = char(scrambled[i] ^ 0x5a);
            row("scrambled", scrambled, loadresult::InvalidFormat);
            // Larger than one piece of the decode, so that rows have been averaged down already
            // when the file ends.
            const QString large = made(format, QStringLiteral("bad-large-") + format,
                                       textured(QSize(1001, 667), false));
            QVERIFY(!large.isEmpty());
            const QByteArray largeBytes = readAll(large);
            // The large file is cut at four fifths, so the decode fails partway, after some rows
            // were already averaged down.
            row("cut late", largeBytes.left(largeBytes.size() * 4 / 5), loadresult::InvalidFormat);
            if (format == QLatin1String("jxl"))
                row("huge", hugeJxl(QSize(60000, 60000)), loadresult::OutOfMemory);
            else
                row("huge", withDeclaredSize(bytes, QSize(60000, 60000)), loadresult::OutOfMemory);
            if (format == QLatin1String("heic")) {
                row("no primary item", withoutPrimary(bytes), loadresult::InvalidFormat);
                // The grid's output is made 30000 square while each item's declared size stays
                // small, so the size must be taken from the grid too.
                row("grid declares huge", withGridSize(bytes, 30000), loadresult::OutOfMemory);
            }
        }
    }
    void badFilesAreRefused() {
        QFETCH(QString, file);
        QFETCH(qint16, code);
        // A 1920 x 1080 bound takes the reduced decode path; a refused file must leave no image
        // and give exactly the expected code.
        const DecodedPicture picture = decodePicture(file, QSize(1920, 1080));
        QVERIFY(picture.image.isNull());
        QCOMPARE(picture.loadResult, code);
    }

    void formatIsToldByContent_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QString>("codec");
        // Builds an ftyp box: its size, the type, the major brand, a zero minor version and the
        // compatible brands, so the size is 16 plus the brands' length.
        const auto ftyp = [](const char* major, const QByteArray& compatible) {
            QByteArray box(4, '\0');
            qToBigEndian<quint32>(quint32(16 + compatible.size()), box.data());
            return box + "ftyp" + major + QByteArray(4, '\0') + compatible;
        };
        QTest::newRow("heic") << ftyp("heic", "mif1heic") << "heif";
        // A generic mif1 major brand with heic among the compatible brands still counts as heif,
        // and in the same way mif1 with avif counts as avif.
        QTest::newRow("mif1 with heic") << ftyp("mif1", "mif1heic") << "heif";
        QTest::newRow("msf1 burst") << ftyp("msf1", "msf1hevc") << "heif";
        QTest::newRow("avif") << ftyp("avif", "avifmif1miaf") << "avif";
        QTest::newRow("mif1 with avif") << ftyp("mif1", "mif1avif") << "avif";
        QTest::newRow("avis") << ftyp("avis", "avismsf1") << "avif";
        // Anything not taken for heif, avif or jxl, including a plain MP4 head, a JPEG head and
        // two bytes only, goes to the codec named "qt".
        QTest::newRow("mp4 video") << ftyp("isom", "isomavc1") << "qt";
        QTest::newRow("jxl codestream") << QByteArray("\xff\x0a\xfa\x12", 4) << "jxl";
        QTest::newRow("jxl container")
            << QByteArray("\x00\x00\x00\x0cJXL \x0d\x0a\x87\x0a", 12) << "jxl";
        QTest::newRow("jpeg") << QByteArray("\xff\xd8\xff\xe0", 4) << "qt";
        QTest::newRow("short") << QByteArray("\x00\x00", 2) << "qt";
    }
    void formatIsToldByContent() {
        QFETCH(QByteArray, head);
        QFETCH(QString, codec);
        QCOMPARE(QString::fromLatin1(codecFor(head).name), codec);
    }

    void nameDoesNotDecide() {
        // A phone picture under a JPEG's name, and a JPEG under a HEIC name.
        const QImage picture = markedQuarter(QSize(64, 48), kMark, kRest);
        const QString heic = made(QStringLiteral("heic"), QStringLiteral("named"), picture);
        QVERIFY(!heic.isEmpty());
        const QString misnamed = path(QStringLiteral("really-heic.jpg"));
        // The HEIC content under a .jpg name must still decode, so the codec comes from the bytes,
        // not the extension.
        QVERIFY(QFile::copy(heic, misnamed));
        QCOMPARE(decodePicture(misnamed, QSize()).loadResult, loadresult::Ok);
        const QString jpeg = path(QStringLiteral("really-jpeg.heic"));
        QVERIFY(writeImage(picture, jpeg, "jpeg"));
        // A JPEG under a .heic name must decode to its true 64 x 48 as well.
        QCOMPARE(decodePicture(jpeg, QSize()).image.size(), QSize(64, 48));
    }

    // The picture says which format it was read as and by which library, for the debugging
    // log; a phone picture under a JPEG's name is still read by its own library.
    void saysWhatReadIt_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("readAs");
        QTest::addColumn<QByteArray>("decoder");
        QTest::newRow("heic") << "heic"
                              << "said.heic" << QByteArray("heif") << QByteArray("libheif");
        QTest::newRow("avif") << "avif"
                              << "said.avif" << QByteArray("avif") << QByteArray("libavif");
        QTest::newRow("jxl") << "jxl"
                             << "said.jxl" << QByteArray("jxl") << QByteArray("libjxl");
        QTest::newRow("heic named jpg")
            << "heic"
            << "said-heic.jpg" << QByteArray("heif") << QByteArray("libheif");
    }
    void saysWhatReadIt() {
        QFETCH(QString, format);
        QFETCH(QString, name);
        QFETCH(QByteArray, readAs);
        QFETCH(QByteArray, decoder);
        const QString file =
            made(format, QStringLiteral("said"), markedQuarter(QSize(64, 48), kMark, kRest));
        QVERIFY(!file.isEmpty());
        const QString named = path(name);
        // For the rows whose name matches the encoded file, no copy is made; QFile::copy does not
        // overwrite, which the short-circuit avoids.
        QVERIFY(named == file || QFile::copy(file, named));
        const DecodedPicture picture = decodePicture(named, QSize(32, 32));
        QCOMPARE(picture.loadResult, loadresult::Ok);
        // format and decoder name how the file was read, which must not change when the file
        // carries a .jpg name.
        QCOMPARE(picture.format, readAs);
        QCOMPARE(picture.decoder, decoder);
    }
};

// Runs under a core application with no GUI, since these tests only decode pictures and show
// nothing.
QTEST_GUILESS_MAIN(PhoneFormatsTest)
#include "tst_PhoneFormats.moc"
