// The date a photo was taken, read from its Exif in every format the saver shows, on files the
// formats' own libraries write at test time; the file's own date when it has none; nothing, and
// no crash, from a broken one; and the date carried back from the sandboxed helper.

#include "TestPictures.h"
#include "decodehelper/PhotoDate.h"
#include "decodehelper/PictureDecoder.h"
#include "decoding/DecodeService.h"
#include "decoding/LoadResult.h"

#include <QTemporaryDir>
#include <QTest>
#include <exiv2/exiv2.hpp>
#include <jxl/encode.h>
#include <libheif/heif.h>
#include <memory>
#include <thread>
#include <vector>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

const QDateTime kTaken(QDate(2019, 7, 14), QTime(16, 45, 12));
const char* const kTakenText = "2019:07:14 16:45:12";
const QSize kSize(64, 48);

using Fields = QList<QPair<QString, QString>>; // Exif key, text

Exiv2::ExifData exifOf(const Fields& fields) {
    Exiv2::ExifData exif;
    for (const auto& [key, text] : fields)
        exif[key.toStdString()] = text.toStdString();
    return exif;
}

/// The Exif as the TIFF structure that HEIF items and JPEG XL boxes carry.
QByteArray tiffOf(const Fields& fields) {
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exifOf(fields));
    return QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
}

/// Puts the fields in a JPEG, PNG, TIFF or WebP file through exiv2's own writer.
bool writeExif(const QString& path, const Fields& fields) {
    try {
        auto image = Exiv2::ImageFactory::open(path.toStdString());
        image->readMetadata();
        image->setExifData(exifOf(fields));
        image->writeMetadata();
        return true;
    } catch (const Exiv2::AnyError& error) {
        qWarning("exiv2: %s", error.what());
        return false;
    }
}

QImage picture() {
    return markedQuarter(kSize, QColor(220, 30, 30), QColor(30, 30, 220));
}

/// A HEIC (HEVC) or AVIF (AV1) file through libheif, with the fields as its Exif item.
bool writeHeif(const QString& path, heif_compression_format compression, const Fields& fields) {
    const std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(),
                                                                              &heif_context_free);
    heif_encoder* encoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), compression, &encoder).code)
        return false;
    const std::unique_ptr<heif_encoder, decltype(&heif_encoder_release)> held(
        encoder, &heif_encoder_release);
    heif_encoder_set_lossy_quality(encoder, 60);
    // x265's thread pool spins while it waits: one thread is quicker for a small picture.
    heif_encoder_set_parameter_string(encoder, "x265:pools", "none");
    heif_image* raw = nullptr;
    if (heif_image_create(kSize.width(), kSize.height(), heif_colorspace_RGB,
                          heif_chroma_interleaved_RGB, &raw)
            .code)
        return false;
    const std::unique_ptr<heif_image, decltype(&heif_image_release)> image(raw,
                                                                           &heif_image_release);
    heif_image_add_plane(raw, heif_channel_interleaved, kSize.width(), kSize.height(), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(raw, heif_channel_interleaved, &stride);
    const QImage rgb = picture().convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < kSize.height(); ++y)
        std::memcpy(plane + y * stride, rgb.constScanLine(y), size_t(kSize.width()) * 3);
    heif_image_handle* handle = nullptr;
    if (heif_context_encode_image(context.get(), raw, encoder, nullptr, &handle).code)
        return false;
    const QByteArray tiff = tiffOf(fields);
    const bool added =
        heif_context_add_exif_metadata(context.get(), handle, tiff.constData(), int(tiff.size()))
            .code == heif_error_Ok;
    heif_image_handle_release(handle);
    return added &&
           heif_context_write_to_file(context.get(), path.toLocal8Bit().constData()).code ==
               heif_error_Ok;
}

/// Where a JPEG XL file keeps its Exif box.
enum class JxlBox { Plain, Compressed, AfterPicture };

/// A JPEG XL file through libjxl, with the fields in an Exif box.
bool writeJpegXl(const QString& path, JxlBox place, const Fields& fields) {
    const std::unique_ptr<JxlEncoder, decltype(&JxlEncoderDestroy)> encoder(
        JxlEncoderCreate(nullptr), &JxlEncoderDestroy);
    JxlEncoderUseBoxes(encoder.get());
    // The box starts with how far past those four bytes the TIFF structure starts.
    const QByteArray box = QByteArray(4, '\0') + tiffOf(fields);
    const auto addBox = [&] {
        return JxlEncoderAddBox(encoder.get(), "Exif", reinterpret_cast<const uint8_t*>(box.data()),
                                size_t(box.size()), place == JxlBox::Compressed) == JXL_ENC_SUCCESS;
    };
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = uint32_t(kSize.width());
    info.ysize = uint32_t(kSize.height());
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    JxlColorEncoding colour;
    JxlColorEncodingSetToSRGB(&colour, JXL_FALSE);
    if (JxlEncoderSetBasicInfo(encoder.get(), &info) != JXL_ENC_SUCCESS ||
        JxlEncoderSetColorEncoding(encoder.get(), &colour) != JXL_ENC_SUCCESS)
        return false;
    if (place != JxlBox::AfterPicture && !addBox())
        return false;
    const QImage rgb = picture().convertToFormat(QImage::Format_RGB888);
    QByteArray pixels;
    for (int y = 0; y < kSize.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), kSize.width() * 3);
    const JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    if (JxlEncoderAddImageFrame(JxlEncoderFrameSettingsCreate(encoder.get(), nullptr), &format,
                                pixels.constData(), size_t(pixels.size())) != JXL_ENC_SUCCESS)
        return false;
    JxlEncoderCloseFrames(encoder.get());
    if (place == JxlBox::AfterPicture && !addBox())
        return false;
    JxlEncoderCloseInput(encoder.get());
    QByteArray file(4096, '\0');
    uint8_t* next = reinterpret_cast<uint8_t*>(file.data());
    size_t left = size_t(file.size());
    for (;;) {
        const JxlEncoderStatus status = JxlEncoderProcessOutput(encoder.get(), &next, &left);
        if (status == JXL_ENC_SUCCESS)
            break;
        if (status != JXL_ENC_NEED_MORE_OUTPUT)
            return false;
        const qsizetype used = file.size() - qsizetype(left);
        file.resize(file.size() * 2);
        next = reinterpret_cast<uint8_t*>(file.data()) + used;
        left = size_t(file.size() - used);
    }
    file.truncate(file.size() - qsizetype(left));
    return writeBytes(path, file);
}

/// A picture file of `format` (the kinds below) at `path` holding `fields` in its Exif.
bool writePhoto(const QString& format, const QString& path, const Fields& fields) {
    if (format == QLatin1String("heic"))
        return writeHeif(path, heif_compression_HEVC, fields);
    if (format == QLatin1String("avif"))
        return writeHeif(path, heif_compression_AV1, fields);
    if (format == QLatin1String("jxl"))
        return writeJpegXl(path, JxlBox::Plain, fields);
    if (format == QLatin1String("jxl brob"))
        return writeJpegXl(path, JxlBox::Compressed, fields);
    if (format == QLatin1String("jxl box last"))
        return writeJpegXl(path, JxlBox::AfterPicture, fields);
    return writeImage(picture(), path, format.toLatin1().constData()) &&
           (fields.isEmpty() || writeExif(path, fields));
}

/// Where the Exif starts in a file: its TIFF structure (exiv2 and libheif write it
/// little-endian), or in a PNG the compressed text exiv2 keeps it in, as ImageMagick does.
qsizetype exifStart(const QByteArray& file) {
    if (const qsizetype tiff = file.indexOf(QByteArray("II*\0", 4)); tiff >= 0)
        return tiff;
    const QByteArray keyword("Raw profile type exif");
    const qsizetype text = file.indexOf(keyword);
    return text < 0 ? -1 : text + keyword.size() + 2; // after its NUL and compression method
}

/// How a test breaks a file with a date in its Exif.
enum class Damage {
    Scrambled, ///< the TIFF structure after its first bytes all 0xff: no directory, no texts
    CutInExif, ///< the file ends a few bytes into the TIFF structure
    HeadOnly,  ///< the file ends after its first 16 bytes
};

QByteArray damaged(QByteArray file, Damage damage) {
    const qsizetype at = exifStart(file);
    switch (damage) {
    case Damage::Scrambled: {
        if (at < 0)
            return {};
        const qsizetype length = qMin<qsizetype>(400, file.size() - at - 4);
        return file.replace(at + 4, length, QByteArray(length, '\xff'));
    }
    case Damage::CutInExif:
        return at < 0 ? QByteArray() : file.left(at + 12);
    case Damage::HeadOnly:
        return file.left(16);
    }
    return {};
}

/// The helper with its test faults on: a picture named "slow" keeps it busy a while, so that
/// callers asking for it meet.
DecodeService::Options helperWithFaults() {
    DecodeService::Options options;
    options.program = QStringLiteral(VANTREL_DECODE_HELPER_PATH);
    options.arguments = {QStringLiteral("--test-faults")};
    return options;
}

} // namespace

Q_DECLARE_METATYPE(Damage)

class PhotoDateTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    QString photo(const QString& format, const Fields& fields) {
        const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-') +
                             u'.' + format.section(u' ', 0, 0);
        return writePhoto(format, path(name), fields) ? path(name) : QString();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        if (qEnvironmentVariableIsEmpty("VANTREL_DECODE_HELPER"))
            qputenv("VANTREL_DECODE_HELPER", VANTREL_DECODE_HELPER_PATH);
    }

    void readsTheFieldsText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        QTest::newRow("plain") << kTakenText << kTaken;
        QTest::newRow("padded with NULs") << QStringLiteral("2019:07:14 16:45:12\0\0") << kTaken;
        QTest::newRow("midnight") << "2000:01:01 00:00:00"
                                  << QDateTime(QDate(2000, 1, 1), QTime(0, 0));
        QTest::newRow("zero") << "0000:00:00 00:00:00" << QDateTime();
        QTest::newRow("blank") << "    :  :     :  :  " << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
        QTest::newRow("dashes") << "2019-07-14 16:45:12" << QDateTime();
        QTest::newRow("no time") << "2019:07:14" << QDateTime();
        QTest::newRow("month 13") << "2019:13:14 16:45:12" << QDateTime();
        QTest::newRow("30 February") << "2019:02:30 16:45:12" << QDateTime();
        QTest::newRow("hour 24") << "2019:07:14 24:00:00" << QDateTime();
        QTest::newRow("trailing text") << "2019:07:14 16:45:12 UTC" << QDateTime();
    }
    void readsTheFieldsText() {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const std::optional<QDateTime> read = exifDateTime(text);
        QCOMPARE(read.has_value(), expected.isValid());
        if (read) {
            QCOMPARE(*read, expected);
            QCOMPARE(read->timeSpec(), Qt::LocalTime); // the camera's clock, no zone
        }
    }

    // Every format the saver shows, each written by its own library with the date in its Exif;
    // the decoder hands the date over with the picture.
    void readsTheDateFromEveryFormat_data() {
        QTest::addColumn<QString>("format");
        for (const char* format :
             {"jpeg", "png", "tiff", "webp", "heic", "avif", "jxl", "jxl brob", "jxl box last"})
            QTest::newRow(format) << QString::fromLatin1(format);
    }
    void readsTheDateFromEveryFormat() {
        QFETCH(QString, format);
        const QString file = photo(format, {{"Exif.Image.Make", "Vantrel"},
                                            {"Exif.Photo.DateTimeOriginal", kTakenText},
                                            {"Exif.Image.DateTime", "2024:01:02 03:04:05"}});
        QVERIFY(!file.isEmpty());
        QCOMPARE(readDateTaken(file), std::optional<QDateTime>(kTaken));
        QCOMPARE(photoDate(file), kTaken);
        const DecodedPicture decoded = decodePicture(file, QSize());
        QCOMPARE(decoded.loadResult, loadresult::Ok);
        QCOMPARE(decoded.taken, kTaken);
    }

    // The date the photo was taken comes first; without it, when it was stored, then the
    // picture's own date. A field that holds no date is passed over.
    void takesTheBestFieldThere_data() {
        QTest::addColumn<Fields>("fields");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime digitized(QDate(2019, 7, 15), QTime(8, 0));
        const QDateTime changed(QDate(2024, 1, 2), QTime(3, 4, 5));
        QTest::newRow("all three")
            << Fields{{"Exif.Image.DateTime", "2024:01:02 03:04:05"},
                      {"Exif.Photo.DateTimeDigitized", "2019:07:15 08:00:00"},
                      {"Exif.Photo.DateTimeOriginal", kTakenText}}
            << kTaken;
        QTest::newRow("digitized and changed")
            << Fields{{"Exif.Image.DateTime", "2024:01:02 03:04:05"},
                      {"Exif.Photo.DateTimeDigitized", "2019:07:15 08:00:00"}}
            << digitized;
        QTest::newRow("changed only")
            << Fields{{"Exif.Image.DateTime", "2024:01:02 03:04:05"}} << changed;
        QTest::newRow("zero original")
            << Fields{{"Exif.Photo.DateTimeOriginal", "0000:00:00 00:00:00"},
                      {"Exif.Photo.DateTimeDigitized", "2019:07:15 08:00:00"}}
            << digitized;
        QTest::newRow("zero only")
            << Fields{{"Exif.Photo.DateTimeOriginal", "0000:00:00 00:00:00"}} << QDateTime();
        QTest::newRow("no date") << Fields{{"Exif.Image.Make", "Vantrel"}} << QDateTime();
    }
    void takesTheBestFieldThere() {
        QFETCH(Fields, fields);
        QFETCH(QDateTime, expected);
        const QString file = photo(QStringLiteral("jpeg"), fields);
        QVERIFY(!file.isEmpty());
        QCOMPARE(readDateTaken(file).value_or(QDateTime()), expected);
    }

    // Without a date in the file, the file's own last change stands in; a missing file has none.
    void fallsBackToTheFilesTime_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<Fields>("fields");
        QTest::newRow("jpeg without exif") << "jpeg" << Fields{};
        QTest::newRow("png without exif") << "png" << Fields{};
        QTest::newRow("jpeg with exif and no date") << "jpeg" << Fields{{"Exif.Image.Make", "V"}};
        QTest::newRow("heic with exif and no date") << "heic" << Fields{{"Exif.Image.Make", "V"}};
        QTest::newRow("jxl with exif and no date") << "jxl" << Fields{{"Exif.Image.Make", "V"}};
    }
    void fallsBackToTheFilesTime() {
        QFETCH(QString, format);
        QFETCH(Fields, fields);
        const QString file = photo(format, fields);
        QVERIFY(!file.isEmpty());
        const QDateTime stored(QDate(2001, 2, 3), QTime(4, 5, 6));
        QFile touched(file);
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(touched.setFileTime(stored, QFileDevice::FileModificationTime));
        touched.close();
        QCOMPARE(readDateTaken(file), std::nullopt);
        QCOMPARE(photoDate(file), stored);
        QCOMPARE(decodePicture(file, QSize()).taken, stored);
    }

    void noDateForAMissingFile() {
        QCOMPARE(readDateTaken(path(QStringLiteral("none.jpg"))), std::nullopt);
        QVERIFY(!photoDate(path(QStringLiteral("none.jpg"))).isValid());
    }

    // Broken Exif, and files that are not what they begin as: no date, no crash, no hang.
    void brokenFilesHaveNoDate_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<Damage>("damage");
        for (const char* format : {"jpeg", "png", "tiff", "webp", "heic", "avif", "jxl"}) {
            const QString name = QString::fromLatin1(format);
            QTest::addRow("%s, exif scrambled", format) << name << Damage::Scrambled;
            QTest::addRow("%s, cut in its exif", format) << name << Damage::CutInExif;
            QTest::addRow("%s, first bytes only", format) << name << Damage::HeadOnly;
        }
    }
    void brokenFilesHaveNoDate() {
        QFETCH(QString, format);
        QFETCH(Damage, damage);
        const QString whole = photo(format, {{"Exif.Photo.DateTimeOriginal", kTakenText}});
        QVERIFY(!whole.isEmpty());
        const QByteArray bytes = damaged(readAll(whole), damage);
        QVERIFY(!bytes.isEmpty());
        const QString file = path(QStringLiteral("broken"));
        QVERIFY(writeBytes(file, bytes));
        QCOMPARE(readDateTaken(file), std::nullopt);
    }

    // A file of gigabytes (sparse: it takes no room) whose first bytes are a picture's.
    void aHugeFileHasNoDate_data() {
        QTest::addColumn<QString>("format");
        for (const char* format : {"jpeg", "png", "tiff", "heic", "jxl"})
            QTest::newRow(format) << QString::fromLatin1(format);
    }
    void aHugeFileHasNoDate() {
        QFETCH(QString, format);
        const QString whole = photo(format, {{"Exif.Photo.DateTimeOriginal", kTakenText}});
        QVERIFY(!whole.isEmpty());
        const QString file = path(QStringLiteral("huge"));
        QVERIFY(writeBytes(file, damaged(readAll(whole), Damage::CutInExif)));
        QFile grown(file);
        QVERIFY(grown.resize(3LL * 1024 * 1024 * 1024));
        QCOMPARE(readDateTaken(file), std::nullopt);
    }

    // The date comes back from the sandboxed helper with the picture, also to every caller that
    // shares one decode.
    void theHelperSendsTheDate() {
        const QString file =
            photo(QStringLiteral("jpeg"), {{"Exif.Photo.DateTimeOriginal", kTakenText}});
        QVERIFY(!file.isEmpty());
        const DecodedPicture decoded = decodeInHelper(file, QSize(32, 24));
        QCOMPARE(decoded.loadResult, loadresult::Ok);
        QCOMPARE(decoded.taken, kTaken);
        QCOMPARE(decoded.taken.timeSpec(), Qt::LocalTime);

        const QString slow = path(QStringLiteral("slow.jpeg"));
        QVERIFY(QFile::copy(file, slow));
        DecodeService service(helperWithFaults());
        QList<QDateTime> dates(3);
        std::vector<std::thread> callers;
        for (int i = 0; i < dates.size(); ++i)
            callers.emplace_back([&, i] { dates[i] = service.decode(slow, QSize(32, 24)).taken; });
        for (std::thread& caller : callers)
            caller.join();
        QCOMPARE(service.decodesSent(), 1);
        QCOMPARE(dates, QList<QDateTime>(3, kTaken));
    }

    // The date is read only when asked for (captions show it, nothing else does): without it the
    // picture has no date at all, not even the file's own, here and from the helper; each of the
    // ways a date is found is asked for.
    void theDateOnlyWhenAsked_data() {
        QTest::addColumn<QString>("format");
        for (const char* format : {"jpeg", "heic", "jxl"})
            QTest::newRow(format) << QString::fromLatin1(format);
    }
    void theDateOnlyWhenAsked() {
        QFETCH(QString, format);
        const QString file = photo(format, {{"Exif.Photo.DateTimeOriginal", kTakenText}});
        QVERIFY(!file.isEmpty());
        const DecodedPicture without = decodePicture(file, QSize(), WithDate::No);
        QCOMPARE(without.loadResult, loadresult::Ok);
        QVERIFY(!without.taken.isValid());
        QCOMPARE(decodePicture(file, QSize(), WithDate::Yes).taken, kTaken);
        const DecodedPicture fromHelper = decodeInHelper(file, QSize(32, 24), WithDate::No);
        QCOMPARE(fromHelper.loadResult, loadresult::Ok);
        QVERIFY(!fromHelper.taken.isValid());
        QCOMPARE(decodeInHelper(file, QSize(32, 24), WithDate::Yes).taken, kTaken);
    }

    // Callers that ask for the same picture at the same time, one with its date and one without,
    // do not share a decode: each has what it asked for.
    void aDecodeWithoutTheDateIsNotShared() {
        const QString file =
            photo(QStringLiteral("jpeg"), {{"Exif.Photo.DateTimeOriginal", kTakenText}});
        QVERIFY(!file.isEmpty());
        const QString slow = path(QStringLiteral("slow-dated.jpeg"));
        QVERIFY(QFile::copy(file, slow));
        DecodeService service(helperWithFaults());
        QDateTime with;
        QDateTime without(kTaken);
        std::thread first([&] { with = service.decode(slow, QSize(32, 24), WithDate::Yes).taken; });
        std::thread second(
            [&] { without = service.decode(slow, QSize(32, 24), WithDate::No).taken; });
        first.join();
        second.join();
        QCOMPARE(with, kTaken);
        QVERIFY(!without.isValid());
    }

    // A picture that does not load has no date, whatever its file says.
    void aPictureThatDoesNotLoadHasNoDate() {
        const QString whole =
            photo(QStringLiteral("jpeg"), {{"Exif.Photo.DateTimeOriginal", kTakenText}});
        const QByteArray bytes = readAll(whole);
        const QString file = path(QStringLiteral("header-only.jpeg"));
        QVERIFY(writeBytes(file, bytes.left(bytes.indexOf("\xff\xdb"))));
        QVERIFY(readDateTaken(file).has_value()); // the Exif is all there
        const DecodedPicture decoded = decodeInHelper(file, QSize());
        QVERIFY(decoded.loadResult != loadresult::Ok);
        QVERIFY(!decoded.taken.isValid());
    }
};

QTEST_GUILESS_MAIN(PhotoDateTest)
#include "tst_PhotoDate.moc"
