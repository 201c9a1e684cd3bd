// Progressive JPEGs decoded reduced from the low-frequency coefficients alone: the same picture
// as libjpeg's decode at the same scale averaged down, in every scan layout libjpeg's writer
// makes; files it does not read, and broken ones, give nothing (or a picture), never a crash.
#include "decoding/AreaShrinker.h"
#include "decoding/ProgressiveJpeg.h"

#include <QBuffer>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <vector>

using namespace vantrel;

namespace {

/// How the writer lays out the scans.
enum class Script {
    Baseline,   // one sequential scan: not progressive
    Simple,     // libjpeg's own progression: DC and AC with successive approximation
    Spectral,   // bands of coefficients only, each sent once
    Refinement, // DC per component, AC in several refinement steps over bands that differ
};

struct Layout {
    J_COLOR_SPACE space = JCS_YCbCr;
    int lumaH = 2, lumaV = 2; // chroma once per MCU
    int restart = 0;          // MCUs between restart markers, 0 for none
    Script script = Script::Simple;
    bool arithmetic = false;
    int quality = 90;
};

/// Brightness in waves over a gradient, colours in slow gradients. A reduced decode keeps only
/// the low frequencies of each block, and colours are stored at a lower resolution and
/// upsampled in ways that differ between decoders: on sharp detail these pictures would differ
/// by far more than the decoding does wrong.
QImage content(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    const double w = std::max(1, size.width() - 1), h = std::max(1, size.height() - 1);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const double luma = 100 + 60 * std::sin(x / 7.0 + y / 11.0) + 60 * x / w;
            const double cb = 100 * (x / w - 0.5), cr = 80 * std::cos(3.0 * y / h);
            auto channel = [](double v) {
                return std::clamp(static_cast<int>(v + 0.5), 0, 255);
            };
            image.setPixel(x, y,
                           qRgb(channel(luma + 1.402 * cr),
                                channel(luma - 0.344136 * cb - 0.714136 * cr),
                                channel(luma + 1.772 * cb)));
        }
    }
    return image;
}

std::vector<jpeg_scan_info> scanScript(Script script, int components) {
    auto scan = [](std::initializer_list<int> which, int ss, int se, int ah, int al) {
        jpeg_scan_info info{};
        info.comps_in_scan = static_cast<int>(which.size());
        int i = 0;
        for (const int c : which)
            info.component_index[i++] = c;
        info.Ss = ss;
        info.Se = se;
        info.Ah = ah;
        info.Al = al;
        return info;
    };
    std::vector<jpeg_scan_info> scans;
    const bool colour = components == 3;
    if (script == Script::Spectral) {
        scans.push_back(colour ? scan({0, 1, 2}, 0, 0, 0, 0) : scan({0}, 0, 0, 0, 0));
        scans.push_back(scan({0}, 1, 2, 0, 0));
        scans.push_back(scan({0}, 3, 9, 0, 0));
        scans.push_back(scan({0}, 10, 63, 0, 0));
        for (int c = 1; colour && c < 3; ++c) {
            scans.push_back(scan({c}, 1, 5, 0, 0));
            scans.push_back(scan({c}, 6, 63, 0, 0));
        }
    } else {
        // DC in three steps, each component on its own first, then refined all together.
        for (int c = 0; c < components; ++c)
            scans.push_back(scan({c}, 0, 0, 0, 2));
        scans.push_back(colour ? scan({0, 1, 2}, 0, 0, 2, 1) : scan({0}, 0, 0, 2, 1));
        scans.push_back(colour ? scan({0, 1, 2}, 0, 0, 1, 0) : scan({0}, 0, 0, 1, 0));
        scans.push_back(scan({0}, 1, 2, 0, 3));
        scans.push_back(scan({0}, 3, 63, 0, 3));
        scans.push_back(scan({0}, 1, 63, 3, 2));
        scans.push_back(scan({0}, 1, 9, 2, 1));
        scans.push_back(scan({0}, 10, 63, 2, 1));
        scans.push_back(scan({0}, 1, 63, 1, 0));
        for (int c = 1; colour && c < 3; ++c) {
            scans.push_back(scan({c}, 1, 63, 0, 1));
            scans.push_back(scan({c}, 1, 63, 1, 0));
        }
    }
    return scans;
}

/// `image` written by libjpeg's compressor in `layout`.
QByteArray encode(const QImage& image, const Layout& layout) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr error{};
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = static_cast<JDIMENSION>(image.width());
    cinfo.image_height = static_cast<JDIMENSION>(image.height());
    const bool grey = layout.space == JCS_GRAYSCALE;
    const bool cmyk = layout.space == JCS_CMYK;
    cinfo.input_components = grey ? 1 : cmyk ? 4 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, layout.space);
    jpeg_set_quality(&cinfo, layout.quality, TRUE);
    if (layout.space == JCS_YCbCr) {
        cinfo.comp_info[0].h_samp_factor = layout.lumaH;
        cinfo.comp_info[0].v_samp_factor = layout.lumaV;
    }
    cinfo.restart_interval = static_cast<unsigned int>(layout.restart);
    cinfo.arith_code = layout.arithmetic ? TRUE : FALSE;
    std::vector<jpeg_scan_info> scans;
    if (layout.script == Script::Simple) {
        jpeg_simple_progression(&cinfo);
    } else if (layout.script != Script::Baseline) {
        scans = scanScript(layout.script, cinfo.num_components);
        cinfo.scan_info = scans.data();
        cinfo.num_scans = static_cast<int>(scans.size());
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(image.width()) * 4);
    for (int y = 0; y < image.height(); ++y) {
        const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = pixels[x];
            JSAMPLE* sample = row.data() + x * cinfo.input_components;
            if (grey) {
                sample[0] = static_cast<JSAMPLE>(qGray(p));
            } else {
                sample[0] = static_cast<JSAMPLE>(qRed(p));
                sample[1] = static_cast<JSAMPLE>(qGreen(p));
                sample[2] = static_cast<JSAMPLE>(qBlue(p));
                if (cmyk)
                    sample[3] = 40;
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(out), static_cast<qsizetype>(outSize));
    std::free(out);
    return bytes;
}

std::optional<QImage> shrink(const QByteArray& bytes, QSize target) {
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    return shrinkProgressiveJpeg(buffer, target);
}

/// What libjpeg makes of the file decoded at the scale of `target` (the smallest of its eighths
/// that covers it), then averaged down.
QImage decodedScaledAndShrunk(const QByteArray& bytes, QSize target) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr error{};
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    cinfo.scale_denom = 8;
    for (const unsigned int k : {1U, 2U, 4U, 8U}) {
        cinfo.scale_num = k;
        jpeg_calc_output_dimensions(&cinfo);
        if (int(cinfo.output_width) >= target.width() &&
            int(cinfo.output_height) >= target.height())
            break;
    }
    jpeg_start_decompress(&cinfo);
    QImage image(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB888);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[1] = {image.scanLine(int(cinfo.output_scanline))};
        jpeg_read_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return shrinkByArea(image.convertToFormat(QImage::Format_RGB32), target);
}

/// The largest difference of one channel between two pictures of the same size, and the
/// average of each channel's (the largest of the three).
struct Difference {
    int most = 0;
    double average = 0;
};

Difference difference(const QImage& a, const QImage& b) {
    Difference d;
    std::array<double, 3> sums{};
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const std::array<int, 3> c{qRed(p) - qRed(q), qGreen(p) - qGreen(q),
                                       qBlue(p) - qBlue(q)};
            for (size_t i = 0; i < 3; ++i) {
                d.most = std::max(d.most, std::abs(c[i]));
                sums[i] += std::abs(c[i]);
            }
        }
    }
    for (const double sum : sums)
        d.average = std::max(d.average, sum / (double(a.width()) * a.height()));
    return d;
}

/// The byte offset just after the first marker `code`, -1 when there is none.
qsizetype afterMarker(const QByteArray& bytes, uchar code) {
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i)
        if (uchar(bytes[i]) == 0xFF && uchar(bytes[i + 1]) == code)
            return i + 2;
    return -1;
}

/// `bytes` with the frame header saying `size`.
QByteArray declaringSize(QByteArray bytes, QSize size) {
    const qsizetype at = afterMarker(bytes, 0xC2);
    if (at < 0)
        return {};
    // Length (2), precision (1), then height and width.
    bytes[at + 3] = char(size.height() >> 8);
    bytes[at + 4] = char(size.height() & 0xFF);
    bytes[at + 5] = char(size.width() >> 8);
    bytes[at + 6] = char(size.width() & 0xFF);
    return bytes;
}

} // namespace

Q_DECLARE_METATYPE(Layout)

class TestProgressiveJpeg : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matchesTheScaledDecode_data();
    void matchesTheScaledDecode();
    void declinesWhatItDoesNotRead_data();
    void declinesWhatItDoesNotRead();
    void survivesBrokenFiles_data();
    void survivesBrokenFiles();
    void refusesHugeDeclaredSizes();
};

void TestProgressiveJpeg::matchesTheScaledDecode_data() {
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<double>("meanBound"); // per channel
    QTest::addColumn<int>("mostBound");
    auto add = [](const char* name, J_COLOR_SPACE space, int h, int v, int restart, Script script,
                  QSize size, QSize target, double meanBound = 1.5, int mostBound = 8) {
        Layout layout;
        layout.space = space;
        layout.lumaH = h;
        layout.lumaV = v;
        layout.restart = restart;
        layout.script = script;
        QTest::newRow(name) << layout << size << target << meanBound << mostBound;
    };
    const QSize small(37, 23), odd(203, 101);
    // Targets that give k = 1 (up to an eighth), 2 (up to a quarter) and 4 (up to a half).
    add("grey simple k1", JCS_GRAYSCALE, 1, 1, 0, Script::Simple, small, {5, 3});
    add("grey refinement restart k4", JCS_GRAYSCALE, 1, 1, 5, Script::Refinement, odd, {101, 50});
    add("grey spectral k2", JCS_GRAYSCALE, 1, 1, 0, Script::Spectral, odd, {40, 20});
    add("444 refinement restart k4", JCS_YCbCr, 1, 1, 2, Script::Refinement, small, {19, 12});
    add("444 spectral k1", JCS_YCbCr, 1, 1, 3, Script::Spectral, odd, {26, 13});
    add("422 simple restart k4", JCS_YCbCr, 2, 1, 7, Script::Simple, odd, {90, 45});
    add("422 refinement k2", JCS_YCbCr, 2, 1, 0, Script::Refinement, odd, {50, 25});
    add("420 simple restart k4", JCS_YCbCr, 2, 2, 3, Script::Simple, odd, {100, 50});
    add("420 refinement restart k4", JCS_YCbCr, 2, 2, 1, Script::Refinement, {517, 389},
        {200, 150});
    add("440 refinement restart k4", JCS_YCbCr, 1, 2, 1, Script::Refinement, small, {18, 11});
    add("440 simple k2", JCS_YCbCr, 1, 2, 0, Script::Simple, odd, {50, 25});
    // At a quarter, with nothing averaged after it, libjpeg's 2 x 2 transform (which reads the
    // coefficients 3, 5 and 7 of each row and column too) and this one (from the lowest 2 x 2
    // alone) differ most; and with colours at half resolution libjpeg decodes them 4 x 4.
    add("444 simple k2 unshrunk", JCS_YCbCr, 1, 1, 0, Script::Simple, odd, {51, 26}, 2.5);
    add("420 refinement k2", JCS_YCbCr, 2, 2, 0, Script::Refinement, odd, {40, 20}, 2.5, 16);
    add("420 spectral k2 unshrunk", JCS_YCbCr, 2, 2, 0, Script::Spectral, odd, {51, 26}, 2.5, 16);
    // At an eighth libjpeg makes the colours from 2 x 2 coefficients of each block where this
    // decoder keeps one and upsamples: a little further apart.
    add("422 spectral k1", JCS_YCbCr, 2, 1, 0, Script::Spectral, odd, {26, 13}, 3.5, 16);
    add("420 simple k1", JCS_YCbCr, 2, 2, 0, Script::Simple, odd, {20, 10}, 3.5, 16);
}

void TestProgressiveJpeg::matchesTheScaledDecode() {
    QFETCH(Layout, layout);
    QFETCH(QSize, size);
    QFETCH(QSize, target);
    QFETCH(double, meanBound);
    QFETCH(int, mostBound);
    const QByteArray bytes = encode(content(size), layout);
    const QImage expected = decodedScaledAndShrunk(bytes, target);
    QVERIFY(!expected.isNull());
    const std::optional<QImage> shrunk = shrink(bytes, target);
    QVERIFY(shrunk.has_value());
    QCOMPARE(shrunk->size(), target);
    QCOMPARE(shrunk->format(), QImage::Format_RGB32);
    const Difference d = difference(*shrunk, expected);
    QVERIFY2(d.average < meanBound, qPrintable(QString::number(d.average)));
    QVERIFY2(d.most <= mostBound, qPrintable(QString::number(d.most)));
}

void TestProgressiveJpeg::declinesWhatItDoesNotRead_data() {
    QTest::addColumn<Layout>("layout");
    QTest::addColumn<QSize>("target");
    const QSize half(102, 51);
    Layout baseline;
    baseline.script = Script::Baseline;
    QTest::newRow("baseline") << baseline << half;
    Layout arithmetic;
    arithmetic.arithmetic = true;
    QTest::newRow("arithmetic coding") << arithmetic << half;
    Layout cmyk;
    cmyk.space = JCS_CMYK;
    QTest::newRow("CMYK") << cmyk << half;
    Layout rgb;
    rgb.space = JCS_RGB;
    QTest::newRow("RGB (Adobe transform 0)") << rgb << half;
    Layout wide;
    wide.lumaH = 4;
    wide.lumaV = 1;
    QTest::newRow("4:1:1 sampling") << wide << half;
    // The picture is 203 x 101: a half is 102 x 51, anything larger needs every coefficient.
    QTest::newRow("target needs full scale") << Layout{} << QSize(103, 51);
    QTest::newRow("target at full size") << Layout{} << QSize(203, 101);
    QTest::newRow("target larger") << Layout{} << QSize(300, 150);
    QTest::newRow("empty target") << Layout{} << QSize(0, 0);
}

void TestProgressiveJpeg::declinesWhatItDoesNotRead() {
    QFETCH(Layout, layout);
    QFETCH(QSize, target);
    const QByteArray bytes = encode(content({203, 101}), layout);
    QVERIFY(!bytes.isEmpty());
    QVERIFY(!shrink(bytes, target).has_value());
}

void TestProgressiveJpeg::survivesBrokenFiles_data() {
    QTest::addColumn<int>("keepPercent"); // of the file, 100 for all of it
    QTest::addColumn<int>("scrambled");   // bytes overwritten at random past the headers
    QTest::addColumn<int>("seed");
    QTest::addColumn<bool>("picture"); // whether a picture must still come
    QTest::newRow("cut in the headers") << 1 << 0 << 0 << false;
    QTest::newRow("cut in the first scans") << 8 << 0 << 0 << false;
    QTest::newRow("cut halfway") << 50 << 0 << 0 << true;
    QTest::newRow("cut near the end") << 97 << 0 << 0 << true;
    for (const int count : {1, 5, 40, 400})
        for (int seed = 1; seed <= 4; ++seed)
            QTest::addRow("%d bytes scrambled, seed %d", count, seed)
                << 100 << count << seed << false;
}

void TestProgressiveJpeg::survivesBrokenFiles() {
    QFETCH(int, keepPercent);
    QFETCH(int, scrambled);
    QFETCH(int, seed);
    QFETCH(bool, picture);
    Layout layout;
    layout.restart = 4;
    layout.script = Script::Refinement;
    QByteArray bytes = encode(content({203, 101}), layout);
    bytes.truncate(bytes.size() * keepPercent / 100);
    if (scrambled > 0) {
        QRandomGenerator random(static_cast<quint32>(seed));
        const qsizetype from = afterMarker(bytes, 0xDA);
        QVERIFY(from > 0);
        for (int i = 0; i < scrambled; ++i)
            bytes[random.bounded(from, bytes.size())] = char(random.bounded(256));
    }
    const QSize target(60, 30);
    const std::optional<QImage> shrunk = shrink(bytes, target);
    if (picture)
        QVERIFY(shrunk.has_value());
    if (shrunk)
        QCOMPARE(shrunk->size(), target);
}

void TestProgressiveJpeg::refusesHugeDeclaredSizes() {
    // A small real file whose frame header is changed: the scans then run out early, which
    // still gives a picture at a size that may be decoded, and nothing above the limit.
    Layout layout;
    layout.space = JCS_GRAYSCALE;
    const QByteArray bytes = encode(content({64, 64}), layout);
    const QByteArray fine = declaringSize(bytes, {4000, 3000});
    QVERIFY(shrink(fine, {400, 300}).has_value());
    // 500 million pixels: its coefficients at an eighth would fit the memory allowed, the
    // number of pixels does not.
    QVERIFY(!shrink(declaringSize(bytes, {25000, 20000}), {1000, 800}).has_value());
    Layout colour;
    const QByteArray colourBytes = encode(content({64, 64}), colour);
    QVERIFY(!shrink(declaringSize(colourBytes, {65535, 65535}), {1000, 1000}).has_value());
    // Within the number of pixels, beyond the memory the coefficients at a half may take.
    QVERIFY(!shrink(declaringSize(colourBytes, {20000, 19000}), {8000, 8000}).has_value());
}

QTEST_GUILESS_MAIN(TestProgressiveJpeg)
#include "tst_ProgressiveJpeg.moc"
