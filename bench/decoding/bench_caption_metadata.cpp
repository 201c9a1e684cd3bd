// What reading the date for a picture's caption costs: the Exif of a 24-megapixel JPEG and of a
// 12-megapixel HEIC, each beside the time to open the same file and read its first 64 KiB (the
// floor: what any look at the file costs on this machine).

#include "BenchSupport.h"
#include "decodehelper/PhotoDate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <libheif/heif.h>
#include <memory>

using namespace vantrel;

namespace {

constexpr int kRuns = 31;
const char* const kTaken = "2019:07:14 16:45:12";

/// The Exif a phone writes beside the date, give or take: enough fields that finding the date
/// is not the only work.
Exiv2::ExifData cameraExif() {
    Exiv2::ExifData exif;
    exif["Exif.Image.Make"] = "Vantrel";
    exif["Exif.Image.Model"] = "Bench Camera";
    exif["Exif.Image.Orientation"] = uint16_t(1);
    exif["Exif.Image.Software"] = "bench";
    exif["Exif.Image.DateTime"] = kTaken;
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 125);
    exif["Exif.Photo.FNumber"] = Exiv2::URational(18, 10);
    exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(100);
    exif["Exif.Photo.DateTimeOriginal"] = kTaken;
    exif["Exif.Photo.DateTimeDigitized"] = kTaken;
    exif["Exif.Photo.FocalLength"] = Exiv2::URational(43, 10);
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    exif["Exif.GPSInfo.GPSLatitude"] = "48/1 51/1 2400/100";
    return exif;
}

bool writeJpeg(const QString& path, QSize size) {
    if (!bench::writePhotoJpeg(path, size, 7))
        return false;
    try {
        auto image = Exiv2::ImageFactory::open(path.toStdString());
        image->readMetadata();
        image->setExifData(cameraExif());
        image->writeMetadata();
        return true;
    } catch (const Exiv2::AnyError&) {
        return false;
    }
}

/// A HEIC as a phone writes one: the picture, then its Exif item.
bool writeHeic(const QString& path, QSize size) {
    const std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(),
                                                                              &heif_context_free);
    heif_encoder* encoder = nullptr;
    if (heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &encoder).code)
        return false;
    heif_encoder_set_lossy_quality(encoder, 50);
    heif_encoder_set_parameter_string(encoder, "preset", "ultrafast");
    const QImage rgb = bench::photoLike(size, 11).convertToFormat(QImage::Format_RGB888);
    heif_image* image = nullptr;
    heif_image_create(size.width(), size.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                      &image);
    heif_image_add_plane(image, heif_channel_interleaved, size.width(), size.height(), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(plane + qsizetype(y) * stride, rgb.constScanLine(y), size_t(size.width()) * 3);
    heif_image_handle* handle = nullptr;
    bool done = !heif_context_encode_image(context.get(), image, encoder, nullptr, &handle).code;
    heif_image_release(image);
    heif_encoder_release(encoder);
    if (done) {
        Exiv2::Blob tiff;
        Exiv2::ExifParser::encode(tiff, Exiv2::littleEndian, cameraExif());
        done = !heif_context_add_exif_metadata(context.get(), handle, tiff.data(), int(tiff.size()))
                    .code &&
               !heif_context_write_to_file(context.get(), path.toLocal8Bit().constData()).code;
        heif_image_handle_release(handle);
    }
    return done;
}

/// Prints the date's figure for `file` and the floor beside it.
void measure(const QString& file, const char* name) {
    const QDateTime expected = *exifDateTime(QString::fromLatin1(kTaken));
    if (photoDate(file) != expected) { // the file also warm in the page cache from here on
        std::fprintf(stderr, "no date read from the %s\n", name);
        return;
    }
    const double date = bench::medianMs(kRuns, [&] { photoDate(file); });
    const double floor = bench::medianMs(kRuns, [&] {
        QFile head(file);
        if (!head.open(QIODevice::ReadOnly) || head.read(64 * 1024).size() != 64 * 1024)
            std::fprintf(stderr, "the %s could not be read\n", name);
    });
    std::printf("caption_metadata_ms_%s %.3f ms\n", name, date);
    std::printf("caption_metadata_floor_ms_%s %.3f ms\n", name, floor);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString jpeg = dir.filePath(QStringLiteral("photo.jpg"));
    const QString heic = dir.filePath(QStringLiteral("photo.heic"));
    if (!writeJpeg(jpeg, QSize(6000, 4000)) || !writeHeic(heic, QSize(4000, 3000))) {
        std::fprintf(stderr, "the pictures could not be written\n");
        return 1;
    }
    measure(jpeg, "jpeg_24mp");
    measure(heic, "heic_12mp");
    return 0;
}
