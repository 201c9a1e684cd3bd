// Pictures shown smaller than they are, read a row at a time and averaged down on the way: the
// same picture as decoding at full size and scaling smoothly, whatever the file's layout.
#include "TestPictures.h"
#include "decodehelper/AreaShrinker.h"
#include "decodehelper/PictureDecoder.h"
#include "decodehelper/ShrinkingReaders.h"
#include "decoding/LoadResult.h"

#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <png.h>
#include <tiffio.h>
#include <vector>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

/// Smooth gradients, a wave and a fine chequer of sharp edges; alpha across when asked.
QImage content(QSize size, bool alpha) {
    // Unpremultiplied ARGB32, so with alpha the colour channels keep their full values and each
    // writer below decides how to store them.
    QImage image(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // The max(1, …) keeps a one-pixel-wide or one-pixel-tall picture from dividing by
            // zero; the ramp then runs from 0 at the first column to 255 at the last.
            const int r = 255 * x / std::max(1, size.width() - 1);
            const int g = 255 * y / std::max(1, size.height() - 1);
            // Cells 7 wide and 5 tall do not line up with the shrink ratios used here, so target
            // pixels straddle hard edges and any misplaced weight shows.
            const bool chequer = (x / 7 + y / 5) % 2 == 0;
            // Off the chequer, blue follows a sine between 28 and 228, so it never reaches the
            // clamped ends.
            const int b = chequer ? 30 : static_cast<int>(128 + 100 * std::sin(x / 9.0));
            // Alpha climbs from 60 to 255 across the picture and never reaches 0, so every pixel
            // keeps a colour that can be compared.
            const int a = alpha ? 60 + 195 * x / std::max(1, size.width() - 1) : 255;
            image.setPixel(x, y, qRgba(r, g, b, a));
        }
    }
    return image;
}

/// What the general reader makes of the file: decoded whole, turned upright, scaled smoothly.
QImage decodedWholeAndScaled(const QString& path, QSize bound) {
    QImageReader reader(path);
    // Applies the file's orientation so the reference is upright, as `full` is in the tests.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // The decoder under test must give one of these two formats (checked in
    // compareWithWholeDecode), so the reference is brought to the same one.
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                            : QImage::Format_RGB32);
    // The one-pixel floor matters for thin pictures: 257x3 into 50x50 scales to 50x0 by integer
    // arithmetic, and expandedTo makes it 50x1.
    return image.scaled(image.size().scaled(bound, Qt::KeepAspectRatio).expandedTo({1, 1}),
                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

/// What the general reader makes of a JPEG shown smaller: libjpeg reduces it while decoding,
/// to the smallest of its sizes that covers the one asked for, and the rest is scaled smoothly.
QImage decodedReduced(const QString& path, QSize bound) {
    QImageReader reader(path);
    // Asking the reader for a scaled size is what lets its JPEG handler reduce inside libjpeg
    // rather than decode at full size.
    reader.setScaledSize(reader.size().scaled(bound, Qt::KeepAspectRatio).expandedTo({1, 1}));
    // JPEG carries no alpha, so RGB32 is the format the decoder under test should give too.
    return reader.read().convertToFormat(QImage::Format_RGB32);
}

/// The largest difference of one channel between two pictures of the same size, and the
/// average one.
struct Difference {
    // Largest absolute difference seen in any one channel of any pixel.
    int most = 0;
    // Mean absolute difference over all four channels of all pixels.
    double average = 0;
};

// `b` must be at least as large as `a`; compareWithWholeDecode checks the sizes match before
// calling.
Difference difference(const QImage& a, const QImage& b) {
    Difference d;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // Alpha counts as a fourth channel, so a wrong coverage shows even where the colours
            // agree.
            for (const int c : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q),
                                qAlpha(p) - qAlpha(q)}) {
                d.most = std::max(d.most, std::abs(c));
                sum += std::abs(c);
            }
        }
    }
    // Divides by four channels per pixel, so an average of 1.0 means one level per channel.
    d.average = sum / (4.0 * a.width() * a.height());
    return d;
}

// ---- fixtures in the layouts the general writer does not make ------------------------------

/// An 8-bit RGB PNG, interlaced.
bool writeInterlacedPng(const QImage& image, const QString& path) {
    // encodeName gives the local 8-bit form of the path that fopen needs.
    FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Three bytes a pixel, packed; any alpha in `image` is dropped, so this fixture is always
    // opaque RGB.
    std::vector<png_byte> pixels(static_cast<size_t>(image.width()) * image.height() * 3);
    std::vector<png_bytep> rows(static_cast<size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        // Each row pointer points into the one packed buffer, which must outlive png_write_png.
        rows[static_cast<size_t>(y)] = pixels.data() + static_cast<size_t>(y) * image.width() * 3;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            png_bytep at = rows[static_cast<size_t>(y)] + static_cast<size_t>(x) * 3;
            at[0] = static_cast<png_byte>(qRed(p));
            at[1] = static_cast<png_byte>(qGreen(p));
            at[2] = static_cast<png_byte>(qBlue(p));
        }
    }
    png_init_io(png, file);
    // ADAM7 stores the picture in seven passes, so no single pass holds whole rows in order;
    // QImage's PNG writer does not write this layout.
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()),
                 static_cast<png_uint_32>(image.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // png_write_png writes from the rows attached here, so they must be set before it runs.
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    // Frees libpng's state before the file is closed; the result reports only whether the close
    // succeeded.
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

// Describes one TIFF to write; the defaults give uncompressed 8-bit RGB in strips of 8 rows,
// top-left. The rows in tiff_data fill the fields in declaration order, so their order matters.
struct TiffLayout {
    uint16_t photometric = PHOTOMETRIC_RGB;
    uint16_t bits = 8;
    uint16_t alpha = 0; // 0, or the kind of extra sample
    uint32_t tile = 0;  // tiles of this side instead of strips
    uint32_t rowsPerStrip = 8;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    uint16_t compression = COMPRESSION_NONE;
};

/// `image` (unpremultiplied ARGB32) as a TIFF of `layout`.
bool writeTiff(const QImage& image, const QString& path, const TiffLayout& layout) {
    TIFF* tiff = TIFFOpen(QFile::encodeName(path).constData(), "w");
    if (!tiff)
        return false;
    const bool palette = layout.photometric == PHOTOMETRIC_PALETTE;
    // Colour samples a pixel: three for RGB, four for CMYK (SEPARATED), one for grey or a palette
    // index.
    const int colours = layout.photometric == PHOTOMETRIC_RGB         ? 3
                        : layout.photometric == PHOTOMETRIC_SEPARATED ? 4
                                                                      : 1;
    const int samples = colours + (layout.alpha ? 1 : 0);
    const auto w = static_cast<uint32_t>(image.width());
    const auto h = static_cast<uint32_t>(image.height());
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, layout.bits);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(samples));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, layout.photometric);
    // Contiguous planar layout interleaves every sample of a pixel, the way pixelAt fills its
    // output.
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, layout.orientation);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression);
    if (layout.alpha) {
        // A single extra sample whose kind says whether the colours are premultiplied (associated)
        // or not.
        const uint16_t kinds[] = {layout.alpha};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, kinds);
    }
    std::vector<uint16_t> map(256);
    // TIFF colormaps hold 16-bit values, hence the scale to 65535; entry i splits as 3 bits red, 3
    // green, 2 blue.
    if (palette) {
        // 3 bits of red, 3 of green, 2 of blue.
        std::vector<uint16_t> red(256), green(256), blue(256);
        for (int i = 0; i < 256; ++i) {
            red[static_cast<size_t>(i)] = static_cast<uint16_t>((i >> 5) * 65535 / 7);
            green[static_cast<size_t>(i)] = static_cast<uint16_t>(((i >> 2) & 7) * 65535 / 7);
            blue[static_cast<size_t>(i)] = static_cast<uint16_t>((i & 3) * 65535 / 3);
        }
        TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    if (layout.tile) {
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, layout.tile);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, layout.tile);
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, layout.rowsPerStrip);
    }
    const int bytes = layout.bits / 8;
    const auto pixelAt = [&](uint32_t x, uint32_t y, uint8_t* out) {
        // Tiles reach past the right and bottom edges; those padding pixels are written as 0.
        const QRgb p = x < w && y < h ? image.pixel(static_cast<int>(x), static_cast<int>(y)) : 0;
        int values[5] = {};
        if (palette)
            values[0] = (qRed(p) >> 5) << 5 | (qGreen(p) >> 5) << 2 | qBlue(p) >> 6;
        else if (colours == 1)
            values[0] = qGray(p);
        else if (colours == 4)
            values[0] = 255 - qRed(p), values[1] = 255 - qGreen(p), values[2] = 255 - qBlue(p);
        else
            values[0] = qRed(p), values[1] = qGreen(p), values[2] = qBlue(p);
        const int a = qAlpha(p);
        // Associated alpha stores colours premultiplied, rounded to nearest: 200 at alpha 128
        // becomes (25600+127)/255 = 100.
        if (layout.alpha == EXTRASAMPLE_ASSOCALPHA)
            for (int c = 0; c < colours; ++c)
                values[c] = (values[c] * a + 127) / 255;
        // The alpha sample follows the colour samples, matching the single extra sample declared
        // above.
        if (layout.alpha)
            values[colours] = a;
        for (int s = 0; s < samples; ++s) {
            if (bytes == 1)
                out[s] = static_cast<uint8_t>(values[s]);
            else
                reinterpret_cast<uint16_t*>(out)[s] = static_cast<uint16_t>(values[s] * 257);
        }
    };
    const size_t pixelBytes = static_cast<size_t>(samples) * static_cast<size_t>(bytes);
    bool ok = true;
    if (layout.tile) {
        // One whole tile of pixels; each edge tile is still written whole, padded by pixelAt.
        std::vector<uint8_t> buffer(layout.tile * layout.tile * pixelBytes);
        // For 301 columns in tiles of 32 this writes 10 tiles across, the last covering 288..319
        // with 19 padding columns.
        for (uint32_t ty = 0; ty < h; ty += layout.tile) {
            for (uint32_t tx = 0; tx < w; tx += layout.tile) {
                for (uint32_t y = 0; y < layout.tile; ++y)
                    for (uint32_t x = 0; x < layout.tile; ++x)
                        pixelAt(tx + x, ty + y, buffer.data() + (y * layout.tile + x) * pixelBytes);
                // Once a write fails, ok short-circuits and no further tiles are written.
                ok = ok && TIFFWriteTile(tiff, buffer.data(), tx, ty, 0, 0) >= 0;
            }
        }
    } else {
        // Scanlines are handed one at a time; libtiff groups them into strips of ROWSPERSTRIP
        // rows.
        std::vector<uint8_t> line(w * pixelBytes);
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x)
                pixelAt(x, y, line.data() + x * pixelBytes);
            ok = ok && TIFFWriteScanline(tiff, line.data(), y, 0) >= 0;
        }
    }
    // Closing flushes what libtiff still buffers; ok reflects only the write calls before it.
    TIFFClose(tiff);
    return ok;
}

} // namespace

// Lets TiffLayout travel through QTest's data columns in tiff_data.
Q_DECLARE_METATYPE(TiffLayout)

/// The row-by-row reader of the file's kind, by its name.
std::optional<QImage> shrinkBySuffix(const QString& name, QIODevice& device, QSize target) {
    // Picks the reader by suffix alone; any other name goes to the WebP reader. An empty optional
    // means that reader declined the file.
    if (name.endsWith(QLatin1String(".jpg")))
        return shrinkJpeg(device, target);
    if (name.endsWith(QLatin1String(".png")))
        return shrinkPng(device, target);
    if (name.endsWith(QLatin1String(".tif")))
        return shrinkTiff(device, target);
    return shrinkWebp(device, target);
}

class ShrinkingReadersTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Each test names its file after its data tag, so files from different rows sit side by side
    // in the one directory.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    /// The picture decoded reduced is the one decoded whole and scaled smoothly; `streamed`:
    /// the row-by-row reader reads it itself rather than leave it to the general reader.
    static void compareWithWholeDecode(const QString& file, QSize bound, QSize stored, QSize full,
                                       bool streamed, Difference allowed = {8, 1.0}) {
        // `bound` is the size the picture is shown at; the test requires a reduced picture, not
        // one that is merely small.
        const DecodedPicture picture = decodePicture(file, bound);
        QCOMPARE(picture.loadResult, loadresult::Ok);
        QVERIFY(picture.reduced);
        // fullSize is the upright size: for the quarter-turned TIFF it is 199x301 although 301x199
        // is stored.
        QCOMPARE(picture.fullSize, full);
        // For JPEG the reference is libjpeg's own reduced decode, since averaging a full decode
        // would differ by more than the tolerance.
        const QImage expected = file.endsWith(QLatin1String(".jpg"))
                                    ? decodedReduced(file, bound)
                                    : decodedWholeAndScaled(file, bound);
        QVERIFY(!expected.isNull());
        QCOMPARE(picture.image.size(), expected.size());
        QVERIFY(picture.image.format() == QImage::Format_RGB32 ||
                picture.image.format() == QImage::Format_ARGB32_Premultiplied);
        const Difference d = difference(picture.image, expected);
        // Defaults allow at most 8 levels in any channel and 1.0 on average.
        QVERIFY2(d.most <= allowed.most && d.average <= allowed.average,
                 qPrintable(QStringLiteral("largest %1, average %2").arg(d.most).arg(d.average)));

        QFile device(file);
        QVERIFY(device.open(QIODevice::ReadOnly));
        // The row-by-row readers work in stored orientation, so a turned file is asked for the
        // transposed size: 199x301 upright into 64x64 is 42x64, asked here as 64x42.
        const QSize target = full == stored ? expected.size() : expected.size().transposed();
        const std::optional<QImage> direct = shrinkBySuffix(file, device, target);
        // An interlaced PNG must be declined by the row reader yet still decode above, through the
        // general reader.
        QCOMPARE(direct.has_value(), streamed);
        if (direct)
            QCOMPARE(direct->size(), target);
    }

private Q_SLOTS:
    // Exact averages over whole and split pixels, in grey.
    void areaAverages_data() {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QList<int>>("pixels");
        QTest::addColumn<QSize>("target");
        QTest::addColumn<QList<int>>("expected");
        // Two pixels each: (0+100)/2 = 50 and (200+40)/2 = 120.
        QTest::newRow("halved across")
            << QSize(4, 1) << QList<int>{0, 100, 200, 40} << QSize(2, 1) << QList<int>{50, 120};
        // Each target pixel covers one and a half sources: (30 + 60/2)/1.5 = 40 and (60/2 +
        // 90)/1.5 = 80.
        QTest::newRow("three into two across")
            << QSize(3, 1) << QList<int>{30, 60, 90} << QSize(2, 1) << QList<int>{40, 80};
        QTest::newRow("three into two down")
            << QSize(1, 3) << QList<int>{30, 60, 90} << QSize(1, 2) << QList<int>{40, 80};
        // All four sources average to (10+20+30+40)/4 = 25.
        QTest::newRow("2 x 2 into one")
            << QSize(2, 2) << QList<int>{10, 20, 30, 40} << QSize(1, 1) << QList<int>{25};
        QTest::newRow("same size")
            << QSize(2, 1) << QList<int>{7, 9} << QSize(2, 1) << QList<int>{7, 9};
        // Each target covers 2.5 columns: the left takes columns 0, 1 and half of 2, all 0; the
        // right takes half of 2 and columns 3 and 4, (0+250+250)/2.5 = 200. Rows are alike, so
        // both target rows match.
        QTest::newRow("five into two, both ways")
            << QSize(5, 5) << QList<int>{0,   0,   0, 250, 250, 0,   0,   0, 250, 250, 0,   0,  0,
                                         250, 250, 0, 0,   0,   250, 250, 0, 0,   0,   250, 250}
            << QSize(2, 2) << QList<int>{0, 200, 0, 200};
    }
    void areaAverages() {
        QFETCH(QSize, source);
        QFETCH(QList<int>, pixels);
        QFETCH(QSize, target);
        QFETCH(QList<int>, expected);
        // False here, true in the alpha test below, where it gives a premultiplied result.
        AreaShrinker shrinker(source, target, false);
        QVERIFY(!shrinker.isNull());
        for (int y = 0; y < source.height(); ++y) {
            std::vector<QRgb> row;
            for (int x = 0; x < source.width(); ++x) {
                const int v = pixels[y * source.width() + x];
                row.push_back(qRgb(v, v, v));
            }
            // Checked before each row: the result stays null until the last source row is in.
            QVERIFY(shrinker.result().isNull());
            shrinker.addRow(row.data());
        }
        const QImage result = shrinker.result();
        QCOMPARE(result.size(), target);
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(qRed(result.pixel(i % target.width(), i / target.width())), expected[i]);
    }

    void alphaIsAveragedPremultiplied() {
        AreaShrinker shrinker(QSize(2, 1), QSize(1, 1), true);
        // Averaged premultiplied, the transparent black adds nothing to the colour: red (200+0)/2
        // = 100, green 50, alpha (255+0)/2 rounds to 128.
        const QRgb row[] = {qRgba(200, 100, 0, 255), qRgba(0, 0, 0, 0)};
        shrinker.addRow(row);
        const QImage result = shrinker.result();
        QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(result.pixel(0, 0), qRgba(100, 50, 0, 128)); // as stored: premultiplied
    }

    void png_data() {
        QTest::addColumn<QImage::Format>("format"); // what the writer is given
        QTest::addColumn<bool>("alpha");
        QTest::addColumn<bool>("interlaced");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("bound");
        // 301x199 into 64x64 gives 64x42, a ratio near 4.7, so most target pixels straddle source
        // pixels.
        const QSize odd(301, 199), bound(64, 64);
        QTest::newRow("8-bit RGB") << QImage::Format_RGB32 << false << false << odd << bound;
        QTest::newRow("8-bit RGBA") << QImage::Format_ARGB32 << true << false << odd << bound;
        QTest::newRow("16-bit RGB") << QImage::Format_RGBX64 << false << false << odd << bound;
        QTest::newRow("16-bit RGBA") << QImage::Format_RGBA64 << true << false << odd << bound;
        QTest::newRow("8-bit grey") << QImage::Format_Grayscale8 << false << false << odd << bound;
        QTest::newRow("16-bit grey")
            << QImage::Format_Grayscale16 << false << false << odd << bound;
        QTest::newRow("palette") << QImage::Format_Indexed8 << false << false << odd << bound;
        QTest::newRow("palette with transparency")
            << QImage::Format_Indexed8 << true << false << odd << bound;
        QTest::newRow("1-bit") << QImage::Format_Mono << false << false << odd << bound;
        QTest::newRow("interlaced") << QImage::Format_RGB32 << false << true << odd << bound;
        // 257x3 shown at 50x50 becomes 50x1: every source row feeds the one target row.
        QTest::newRow("one row shown")
            << QImage::Format_RGB32 << false << false << QSize(257, 3) << QSize(50, 50);
        // 97x301 into 200x250 gives 80x250, a shrink of only about 1.2.
        QTest::newRow("tall, shrunk a little")
            << QImage::Format_ARGB32 << true << false << QSize(97, 301) << QSize(200, 250);
    }
    void png() {
        QFETCH(QImage::Format, format);
        QFETCH(bool, alpha);
        QFETCH(bool, interlaced);
        QFETCH(QSize, size);
        QFETCH(QSize, bound);
        const QString file = path(QStringLiteral("%1.png").arg(QTest::currentDataTag()));
        QImage source = content(size, alpha);
        // Threshold dithering maps each pixel to a palette colour without error diffusion.
        if (format == QImage::Format_Indexed8)
            source = source.convertToFormat(format, Qt::ThresholdDither);
        else
            source.convertTo(format);
        QVERIFY(interlaced ? writeInterlacedPng(source, file) : source.save(file, "png"));
        // Interlaced files are expected to be left to the general reader, so they are not
        // streamed.
        compareWithWholeDecode(file, bound, size, size, !interlaced);
    }

    void jpeg_data() {
        QTest::addColumn<QImage::Format>("format"); // what the writer is given
        QTest::addColumn<bool>("progressive");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("bound");
        const QSize odd(301, 199), bound(64, 64);
        QTest::newRow("colour") << QImage::Format_RGB32 << false << odd << bound;
        QTest::newRow("grey") << QImage::Format_Grayscale8 << false << odd << bound;
        QTest::newRow("progressive") << QImage::Format_RGB32 << true << odd << bound;
        // 97x301 into 200x250 gives 80x250; at so little shrink no eighth scale smaller than the
        // whole still covers it, so libjpeg decodes at full size.
        QTest::newRow("shrunk a little, no reduction in the decoder")
            << QImage::Format_RGB32 << false << QSize(97, 301) << QSize(200, 250);
        // 1201x809 into 150x150 asks for 150x101, and an eighth of the stored size still covers
        // that.
        QTest::newRow("reduced by eight")
            << QImage::Format_RGB32 << false << QSize(1201, 809) << QSize(150, 150);
    }
    void jpeg() {
        QFETCH(QImage::Format, format);
        QFETCH(bool, progressive);
        QFETCH(QSize, size);
        QFETCH(QSize, bound);
        const QString file = path(QStringLiteral("%1.jpg").arg(QTest::currentDataTag()));
        QImageWriter writer(file, "jpeg");
        writer.setQuality(100);
        writer.setProgressiveScanWrite(progressive);
        QVERIFY(writer.write(content(size, false).convertToFormat(format)));
        // The JPEG carries no orientation, so the stored and upright sizes are the same.
        compareWithWholeDecode(file, bound, size, size, true);
    }

    void tiff_data() {
        QTest::addColumn<TiffLayout>("layout");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("bound");
        QTest::addColumn<QSize>("full"); // upright
        // `turned` is `odd` transposed, the upright size of a file stored a quarter turned.
        const QSize odd(301, 199), turned(199, 301), bound(64, 64);
        QTest::newRow("8-bit RGB strips") << TiffLayout{} << odd << bound << odd;
        // 199 rows a strip puts the whole picture in one LZW strip.
        QTest::newRow("RGB in one strip, LZW")
            << TiffLayout{PHOTOMETRIC_RGB, 8, 0, 0, 199, ORIENTATION_TOPLEFT, COMPRESSION_LZW}
            << odd << bound << odd;
        QTest::newRow("16-bit RGB") << TiffLayout{PHOTOMETRIC_RGB, 16} << odd << bound << odd;
        QTest::newRow("RGBA, unassociated")
            << TiffLayout{PHOTOMETRIC_RGB, 8, EXTRASAMPLE_UNASSALPHA} << odd << bound << odd;
        QTest::newRow("RGBA, associated")
            << TiffLayout{PHOTOMETRIC_RGB, 8, EXTRASAMPLE_ASSOCALPHA} << odd << bound << odd;
        QTest::newRow("8-bit grey") << TiffLayout{PHOTOMETRIC_MINISBLACK} << odd << bound << odd;
        QTest::newRow("16-bit grey")
            << TiffLayout{PHOTOMETRIC_MINISBLACK, 16} << odd << bound << odd;
        QTest::newRow("palette") << TiffLayout{PHOTOMETRIC_PALETTE} << odd << bound << odd;
        QTest::newRow("CMYK") << TiffLayout{PHOTOMETRIC_SEPARATED} << odd << bound << odd;
        QTest::newRow("tiles") << TiffLayout{PHOTOMETRIC_RGB, 8, 0, 32} << odd << bound << odd;
        QTest::newRow("tiles, RGBA")
            << TiffLayout{PHOTOMETRIC_RGB, 8, EXTRASAMPLE_ASSOCALPHA, 16} << odd << bound << odd;
        // RIGHTTOP means the stored rows are columns of the upright picture, so `full` is
        // transposed.
        QTest::newRow("turned a quarter")
            << TiffLayout{PHOTOMETRIC_RGB, 8, 0, 0, 8, ORIENTATION_RIGHTTOP} << odd << bound
            << turned;
        QTest::newRow("one row shown")
            << TiffLayout{} << QSize(257, 3) << QSize(50, 50) << QSize(257, 3);
    }
    void tiff() {
        QFETCH(TiffLayout, layout);
        QFETCH(QSize, size);
        QFETCH(QSize, bound);
        QFETCH(QSize, full);
        const QString file = path(QStringLiteral("%1.tif").arg(QTest::currentDataTag()));
        // The content gets alpha only when the layout stores an extra sample.
        QVERIFY(writeTiff(content(size, layout.alpha != 0), file, layout));
        compareWithWholeDecode(file, bound, size, full, true);
    }

    void webp() {
        const QString file = path(QStringLiteral("photo.webp"));
        QImageWriter writer(file, "webp");
        // Quality 100 makes the WebP writer store the picture losslessly, so the differences seen
        // are from shrinking alone.
        writer.setQuality(100); // lossless: the pictures compare without the coding's loss
        QVERIFY(writer.write(content(QSize(301, 199), true)));
        compareWithWholeDecode(file, QSize(64, 64), QSize(301, 199), QSize(301, 199), true);
    }

    // A file cut short gives what the general reader gives: the picture is not shown.
    void truncated_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("code");
        QTest::newRow("PNG") << QStringLiteral("cut.png") << int(loadresult::InvalidFormat);
        // libjpeg shows what came, the rest grey
        QTest::newRow("JPEG") << QStringLiteral("cut.jpg") << int(loadresult::Ok);
        QTest::newRow("TIFF") << QStringLiteral("cut.tif") << int(loadresult::InvalidFormat);
        QTest::newRow("WebP") << QStringLiteral("cut.webp") << int(loadresult::InvalidFormat);
    }
    void truncated() {
        QFETCH(QString, name);
        QFETCH(int, code);
        // QImage::save picks the format from the suffix of `name`.
        const QString whole = path(QStringLiteral("whole-") + name);
        QVERIFY(content(QSize(300, 200), false).save(whole));
        const QString cut = path(name);
        // Keeps the first half of the file's bytes, cutting it off mid-picture.
        QVERIFY(writeBytes(cut, readAll(whole).left(QFileInfo(whole).size() / 2)));
        const DecodedPicture picture = decodePicture(cut, QSize(64, 64));
        QCOMPARE(int(picture.loadResult), code);
        // An image is given exactly when the result is Ok, as for the cut JPEG.
        QCOMPARE(picture.image.isNull(), code != int(loadresult::Ok));
        QFile device(cut);
        QVERIFY(device.open(QIODevice::ReadOnly));
        // Every row reader must decline the cut file, the JPEG included, even though the general
        // reader shows it.
        const QSize target(64, 43);
        QVERIFY(!shrinkBySuffix(name, device, target).has_value());
    }
};

QTEST_GUILESS_MAIN(ShrinkingReadersTest)
#include "tst_ShrinkingReaders.moc"
