/*
 * Decodes a picture file into a QImage ready for display, optionally reduced to fit a bound, and
 * reports any failure as a load-result code. decodePicture checks the file, opens it by the name's
 * exact bytes and hands a QImageReader to read. read refuses declared sizes that would exhaust
 * memory, asks the reader for a fitted size, and converts the result to a 32-bit format. The bound
 * applies to the upright picture, while the scaled size given to the reader is in stored
 * orientation, so sizes are transposed back and forth by uprightSize.
 */
#include "display/PictureDecoder.h"

#include "display/LoadResult.h"
#include "platform/FileNames.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <new>

namespace vantrel {
namespace {

// No camera makes pictures near this size; anything declaring more is a broken or hostile file.
constexpr qint64 kMaxDeclaredPixels = 400'000'000;

// Formats that we recognise but cannot read: the user is told "not supported" instead of
// "unknown".
bool isKnownUnsupported(const QString& path) {
    static const QStringList kSuffixes{
        QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("avif"),
        QStringLiteral("jp2"),  QStringLiteral("j2k"),  QStringLiteral("jxl"),
        QStringLiteral("psd"),  QStringLiteral("pcx"),  QStringLiteral("tga"),
        QStringLiteral("cr2"),  QStringLiteral("nef"),  QStringLiteral("dng"),
        QStringLiteral("arw"),  QStringLiteral("raw"),  QStringLiteral("emf"),
        QStringLiteral("wmf"),  QStringLiteral("ico")};
    // The suffix is lowercased, so "HEIC" matches too; a name without a suffix never matches.
    return kSuffixes.contains(QFileInfo(path).suffix().toLower());
}

qint16 codeForReaderError(QImageReader::ImageReaderError error, const QString& path) {
    switch (error) {
    case QImageReader::FileNotFoundError:
        return loadresult::FileNotFound;
    case QImageReader::DeviceError:
        return loadresult::ReadError;
    case QImageReader::UnsupportedFormatError:
        // The suffix only picks the message, since the format is detected from content.
        return isKnownUnsupported(path) ? loadresult::FormatNotSupported : loadresult::UnknownType;
    case QImageReader::InvalidDataError:
    case QImageReader::UnknownError:
        return loadresult::InvalidFormat;
    }
    // Reached only for a value outside the listed enumerators.
    return loadresult::InvalidFormat;
}

DecodedPicture failed(qint16 code) {
    DecodedPicture picture;
    picture.loadResult = code;
    return picture;
}

/// Checks that the file can be handed to a reader at all.
qint16 checkFile(const QString& path) {
    if (path.isEmpty())
        return loadresult::FileNotFound;
    const platform::FileFacts facts = platform::fileFacts(path); // by the name's exact bytes
    if (facts.kind == platform::FileKind::Missing)
        return loadresult::FileNotFound;
    // Directories, devices and empty files exist but cannot be decoded, so they count as read
    // errors rather than missing.
    if (facts.kind != platform::FileKind::Regular || facts.size == 0)
        return loadresult::ReadError;
    return loadresult::Ok;
}

int bytesPerPixel(QImage::Format format) {
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Floored at 4 because displayable converts to a 32-bit format: 8-bit grey gives 8 / 8 = 1,
    // raised to 4; a 64-bit format gives 8.
    return std::max(4, depth / 8);
}

/// Whether the declared size can be decoded safely; the JPEG reader decodes reduced inside
/// the decompressor, the others first decode at full size.
bool safeToDecode(const QImageReader& reader, QSize declared) {
    // An unknown size cannot be checked up front; the bad_alloc handler in decodePicture still
    // applies.
    if (!declared.isValid())
        return true;
    // Widened to qint64 before multiplying so large sizes cannot overflow int: 50000×50000 is 2.5
    // billion and is refused.
    if (static_cast<qint64>(declared.width()) * declared.height() > kMaxDeclaredPixels)
        return false;
    if (reader.format() == "jpeg")
        return true;
    // allocationLimit is in megabytes; a limit of 0 becomes 0 bytes, which fitsMemory treats as
    // unlimited.
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    return fitsMemory(declared, bytesPerPixel(reader.imageFormat()), limit);
}

QImage displayable(QImage image) {
    const QImage::Format format =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != format)
        image.convertTo(format);
    return image;
}

DecodedPicture read(QImageReader& reader, const QString& path, QSize bound) {
    const QSize stored = reader.size();
    const QImageIOHandler::Transformations orientation = reader.transformation();
    if (!safeToDecode(reader, stored))
        return failed(loadresult::OutOfMemory);
    const QSize wanted = decodeSizeFor(stored, orientation, bound);
    // With an unknown stored size no scaling is requested and the picture decodes at full size.
    const bool reduced = stored.isValid() && wanted != stored;
    if (reduced)
        reader.setScaledSize(wanted);
    QImage image;
    if (!reader.read(&image))
        return failed(codeForReaderError(reader.error(), path));
    DecodedPicture picture;
    picture.image = displayable(std::move(image));
    // fullSize is the upright original size even when reduced; without a declared size it falls
    // back to the decoded image's size.
    picture.fullSize = stored.isValid() ? uprightSize(stored, orientation) : picture.image.size();
    picture.reduced = reduced;
    return picture;
}

} // namespace

QSize uprightSize(QSize stored, QImageIOHandler::Transformations orientation) {
    // Rotate270 includes the Rotate90 bit, so both quarter turns swap width and height, while 180
    // and the flips keep them.
    return orientation.testFlag(QImageIOHandler::TransformationRotate90) ? stored.transposed()
                                                                         : stored;
}

QSize decodeSizeFor(QSize stored, QImageIOHandler::Transformations orientation, QSize bound) {
    const QSize upright = uprightSize(stored, orientation);
    // An empty bound means no limit, and a picture that already fits is never enlarged.
    if (bound.isEmpty() || upright.isEmpty() ||
        (upright.width() <= bound.width() && upright.height() <= bound.height()))
        return stored;
    // Stored 4000×3000 turned a quarter gives upright 3000×4000; fitted into 1920×1080 that is
    // 810×1080, returned as 1080×810. expandedTo keeps extreme aspect ratios from reaching zero.
    const QSize fitted = upright.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return uprightSize(fitted, orientation);
}

bool fitsMemory(QSize declared, int bytesPerPixel, qint64 limitBytes) {
    const qint64 bytes = qint64(declared.width()) * declared.height() * bytesPerPixel;
    // A non-positive limit disables the check.
    return limitBytes <= 0 || bytes <= limitBytes;
}

DecodedPicture decodePicture(const QString& path, QSize bound) {
    if (const qint16 code = checkFile(path); code != loadresult::Ok)
        return failed(code);
    try {
        // Opened by the name's exact bytes: QImageReader(path) would lose a name that is not
        // valid UTF-8.
        const std::unique_ptr<QFile> file = platform::openForReading(path);
        if (!file)
            return failed(loadresult::ReadError);
        QImageReader reader(file.get());
        reader.setAutoTransform(true);
        // The format comes from the bytes, so a misnamed file still decodes.
        reader.setDecideFormatFromContent(true);
        if (!reader.canRead())
            return failed(codeForReaderError(reader.error(), path));
        return read(reader, path, bound);
    } catch (const std::bad_alloc&) {
        return failed(loadresult::OutOfMemory);
    }
}

} // namespace vantrel
