// Every format against its own reference decoder: pictures drawn here, written by the format's
// encoder, read by us and by the reference program (djpeg, heif-convert, avifdec, djxl, dwebp),
// and compared pixel by pixel. A colour taken from the wrong plane, a shifted row, a tile out
// of place or a turn the wrong way shows as a difference far beyond the tolerance.

#include "TestPictures.h"
#include "decodehelper/PictureDecoder.h"
#include "decoding/LoadResult.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

/// Red rising from left to right, green from top to bottom, over a steady blue.
QImage gradient(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y,
                           qRgb(x * 255 / (size.width() - 1), y * 255 / (size.height() - 1), 96));
    return image;
}

/// One colour all over, as a palette picture when `palette` (the way many tools save them).
QImage plain(QSize size, QColor colour, bool palette = false) {
    QImage image = solid(size, colour);
    return palette ? image.convertToFormat(QImage::Format_Indexed8) : image;
}

/// What EXIF orientation `tag` asks of the stored picture, as Qt's readers name it.
QImageIOHandler::Transformations exifTransformation(int tag) {
    static const QImageIOHandler::Transformations kByTag[] = {
        QImageIOHandler::TransformationNone,     QImageIOHandler::TransformationNone,
        QImageIOHandler::TransformationMirror,   QImageIOHandler::TransformationRotate180,
        QImageIOHandler::TransformationFlip,     QImageIOHandler::TransformationFlipAndRotate90,
        QImageIOHandler::TransformationRotate90, QImageIOHandler::TransformationMirrorAndRotate90,
        QImageIOHandler::TransformationRotate270};
    return kByTag[tag];
}

/// The picture turned as `transformation` says: mirrored first, then turned a quarter clockwise.
QImage transformed(QImage image, QImageIOHandler::Transformations transformation) {
    image.mirror(transformation.testFlag(QImageIOHandler::TransformationMirror),
                 transformation.testFlag(QImageIOHandler::TransformationFlip));
    if (transformation.testFlag(QImageIOHandler::TransformationRotate90))
        image = image.transformed(QTransform().rotate(90));
    return image;
}

} // namespace

class ReferenceDecodersTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_files = 0;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    /// `image` written by the encoder of `format` with `extra` options; empty after a failure.
    QString encoded(const QString& format, const QImage& image, const QStringList& extra) {
        const QString stem = path(QStringLiteral("picture-%1").arg(++m_files));
        const QString target = stem + u'.' + format;
        const bool wide = image.format() == QImage::Format_RGBX64;
        if (format == QLatin1String("jpg")) {
            const QString source = stem + QStringLiteral(".ppm");
            return writeImage(image, source, "ppm") &&
                           runTool(QStringLiteral("cjpeg"),
                                   QStringList{QStringLiteral("-quality"), QStringLiteral("92")} +
                                       extra +
                                       QStringList{QStringLiteral("-outfile"), target, source})
                       ? target
                       : QString();
        }
        const QString source = stem + QStringLiteral(".png");
        if (!(wide ? image.save(source, "png") : writeImage(image, source, "png")))
            return {};
        bool made = false;
        if (format == QLatin1String("heic"))
            // x265's own thread pool spins while it waits: one thread is as quick for these.
            made = runTool(QStringLiteral("heif-enc"),
                           QStringList{QStringLiteral("-q"), QStringLiteral("90"),
                                       QStringLiteral("-p"), QStringLiteral("x265:pools=none")} +
                               extra + QStringList{QStringLiteral("-o"), target, source});
        else if (format == QLatin1String("avif"))
            made = runTool(QStringLiteral("avifenc"),
                           QStringList{QStringLiteral("-s"), QStringLiteral("8"),
                                       QStringLiteral("--min"), QStringLiteral("0"),
                                       QStringLiteral("--max"), QStringLiteral("10")} +
                               extra + QStringList{source, target});
        else if (format == QLatin1String("jxl"))
            made = runTool(QStringLiteral("cjxl"), QStringList{source, target} + extra);
        else if (format == QLatin1String("webp"))
            made = runTool(QStringLiteral("cwebp"),
                           QStringList{QStringLiteral("-quiet")} + extra +
                               QStringList{source, QStringLiteral("-o"), target});
        return made ? target : QString();
    }

    /// `file` as the format's reference program reads it, at 8 bits a channel.
    QImage reference(const QString& format, const QString& file) {
        const QString out = file + QStringLiteral(".reference.png");
        bool read = false;
        if (format == QLatin1String("jpg")) {
            // Grey comes as PGM, colour as PPM: Qt's reader of the three tells them apart.
            const QString pnm = file + QStringLiteral(".reference.ppm");
            if (!runTool(QStringLiteral("djpeg"), {QStringLiteral("-outfile"), pnm, file}))
                return {};
            return QImage(pnm).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
        if (format == QLatin1String("heic"))
            read = runTool(QStringLiteral("heif-convert"), {file, out});
        else if (format == QLatin1String("avif"))
            read = runTool(QStringLiteral("avifdec"),
                           {QStringLiteral("-d"), QStringLiteral("8"), file, out});
        else if (format == QLatin1String("jxl"))
            read = runTool(QStringLiteral("djxl"), {file, out});
        else if (format == QLatin1String("webp"))
            read = runTool(QStringLiteral("dwebp"),
                           {QStringLiteral("-quiet"), file, QStringLiteral("-o"), out});
        return read ? QImage(out).convertToFormat(QImage::Format_ARGB32_Premultiplied) : QImage();
    }

    /// Our reading of `file` at its own size beside `expected`. The tolerance covers rounding
    /// alone: a reference writes 16 bits where the file has more than 8, and libjpeg's readers
    /// may round the last bit differently.
    static void compareAtFullSize(const QString& file, const QImage& expected) {
        const DecodedPicture ours = decodePicture(file, QSize());
        QCOMPARE(ours.loadResult, loadresult::Ok);
        QCOMPARE(ours.image.size(), expected.size());
        const ChannelDifference seen = channelDifference(ours.image, expected);
        QVERIFY2(
            seen.mean <= 0.5 && seen.largest <= 3,
            qPrintable(QStringLiteral("mean %1, largest %2").arg(seen.mean).arg(seen.largest)));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Each picture at its own size beside the reference's reading of the same file.
    void sameAsTheReference_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QImage>("picture");
        QTest::addColumn<QStringList>("extra");
        const QSize small(96, 64);
        const QList<std::pair<const char*, QColor>> colours{
            {"red", QColor(255, 0, 0)},       {"green", QColor(0, 255, 0)},
            {"blue", QColor(0, 0, 255)},      {"cyan", QColor(0, 255, 255)},
            {"magenta", QColor(255, 0, 255)}, {"yellow", QColor(255, 255, 0)},
            {"orange", QColor(255, 128, 0)}};
        QImage wide = gradient(QSize(160, 90)).convertToFormat(QImage::Format_RGBX64);
        for (const QString format : {"jpg", "heic", "avif", "jxl", "webp"}) {
            const auto row = [&](const QString& what, const QImage& picture,
                                 const QStringList& extra = {}) {
                QTest::addRow("%s %s", qPrintable(format), qPrintable(what))
                    << format << picture << extra;
            };
            for (const auto& [name, colour] : colours)
                row(QString::fromLatin1(name), plain(small, colour));
            row(QStringLiteral("gradient"), gradient(QSize(256, 96)));
            row(QStringLiteral("odd size"), textured(QSize(37, 23)));
            row(QStringLiteral("one pixel"), plain(QSize(1, 1), QColor(200, 100, 50)));
            if (format != QLatin1String("jpg"))
                row(QStringLiteral("alpha"), textured(QSize(64, 48), true));
        }
        // The colours as the phones' formats keep them deeper, and their other layouts.
        QTest::addRow("heic 10-bit")
            << "heic" << textured(QSize(64, 48)) << QStringList{"-b", "10"};
        QTest::addRow("heic 4:4:4")
            << "heic" << textured(QSize(64, 48)) << QStringList{"-p", "chroma=444"};
        QTest::addRow("heic large") << "heic" << textured(QSize(1280, 720)) << QStringList();
        // The encoder makes these from a palette picture as no other: both readers must agree.
        for (const auto& [name, colour] : colours)
            QTest::addRow("heic %s, quality 95, from a palette picture", name)
                << "heic" << plain(QSize(640, 480), colour, true) << QStringList{"-q", "95"};
        QTest::addRow("avif 10-bit")
            << "avif" << textured(QSize(64, 48)) << QStringList{"-d", "10"};
        QTest::addRow("avif 12-bit 4:4:4")
            << "avif" << textured(QSize(64, 48)) << QStringList{"-d", "12", "-y", "444"};
        QTest::addRow("avif grid 2x2")
            << "avif" << textured(QSize(128, 128)) << QStringList{"--grid", "2x2"};
        QTest::addRow("jxl 16-bit") << "jxl" << wide << QStringList();
        QTest::addRow("jxl lossless") << "jxl" << textured(QSize(64, 48)) << QStringList{"-d", "0"};
        QTest::addRow("webp lossless")
            << "webp" << textured(QSize(64, 48)) << QStringList{"-lossless"};
        QTest::addRow("jpg progressive")
            << "jpg" << textured(QSize(203, 101)) << QStringList{"-progressive"};
        QTest::addRow("jpg 4:4:4")
            << "jpg" << textured(QSize(64, 48)) << QStringList{"-sample", "1x1"};
        QTest::addRow("jpg grey") << "jpg" << textured(QSize(64, 48)) << QStringList{"-grayscale"};
    }
    void sameAsTheReference() {
        QFETCH(QString, format);
        QFETCH(QImage, picture);
        QFETCH(QStringList, extra);
        const QString file = encoded(format, picture, extra);
        QVERIFY(!file.isEmpty());
        const QImage expected = reference(format, file);
        QVERIFY(!expected.isNull());
        compareAtFullSize(file, expected);
    }

    // A JPEG in every EXIF orientation: the reference reads the stored pixels, which we show
    // turned as the tag says.
    void everyOrientation_data() {
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("progressive");
        for (int tag = 1; tag <= 8; ++tag)
            for (const bool progressive : {false, true})
                QTest::addRow("%d%s", tag, progressive ? " progressive" : "") << tag << progressive;
    }
    void everyOrientation() {
        QFETCH(int, tag);
        QFETCH(bool, progressive);
        const QString stored = encoded(QStringLiteral("jpg"), textured(QSize(61, 37)),
                                       progressive ? QStringList{"-progressive"} : QStringList{});
        QVERIFY(!stored.isEmpty());
        const QString turned = stored + QStringLiteral(".turned.jpg");
        QVERIFY(writeBytes(turned, withOrientation(readAll(stored), tag)));
        const QImage expected =
            transformed(reference(QStringLiteral("jpg"), stored), exifTransformation(tag));
        compareAtFullSize(turned, expected);
    }

    // Shown smaller, each format's reduced decode against the reference's whole one averaged
    // down to the same size: the reductions inside the decoders (libjpeg's eighths, libwebp's
    // scaler) differ from an average by a little, never by a colour.
    void shownSmallerNearTheReference_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QStringList>("extra");
        for (const QString format : {"jpg", "heic", "avif", "jxl", "webp"})
            QTest::addRow("%s", qPrintable(format)) << format << QStringList();
        QTest::addRow("jpg progressive") << "jpg" << QStringList{"-progressive"};
    }
    void shownSmallerNearTheReference() {
        QFETCH(QString, format);
        QFETCH(QStringList, extra);
        const QSize size(640, 360), bound(200, 200);
        const QString file = encoded(format, gradient(size), extra);
        QVERIFY(!file.isEmpty());
        const DecodedPicture ours = decodePicture(file, bound);
        QCOMPARE(ours.loadResult, loadresult::Ok);
        QCOMPARE(ours.image.size(), size.scaled(bound, Qt::KeepAspectRatio));
        QVERIFY(ours.reduced);
        const QImage expected =
            reference(format, file)
                .scaled(ours.image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const ChannelDifference seen = channelDifference(ours.image, expected);
        QVERIFY2(
            seen.mean <= 2.0 && seen.largest <= 16,
            qPrintable(QStringLiteral("mean %1, largest %2").arg(seen.mean).arg(seen.largest)));
    }
};

QTEST_GUILESS_MAIN(ReferenceDecodersTest)
#include "tst_ReferenceDecoders.moc"
