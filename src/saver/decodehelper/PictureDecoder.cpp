#include "decodehelper/PictureDecoder.h"

#include "decodehelper/Codec.h"
#include "decodehelper/PhotoDate.h"
#include "decodehelper/PictureFormats.h"
#include "decodehelper/ShrinkingReaders.h"
#include "decoding/LoadResult.h"
#include "platform/FileNames.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <new>
#include <optional>

namespace vantrel {
namespace {

qint16 codeForReaderError(QImageReader::ImageReaderError error, const QString& path) {
    switch (error) {
    case QImageReader::FileNotFoundError:
        return loadresult::FileNotFound;
    case QImageReader::DeviceError:
        return loadresult::ReadError;
    case QImageReader::UnsupportedFormatError:
        return isKnownUnsupported(path) ? loadresult::FormatNotSupported : loadresult::UnknownType;
    case QImageReader::InvalidDataError:
    case QImageReader::UnknownError:
        return loadresult::InvalidFormat;
    }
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
    if (facts.kind != platform::FileKind::Regular || facts.size == 0)
        return loadresult::ReadError;
    return loadresult::Ok;
}

int bytesPerPixel(QImage::Format format) {
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    return std::max(4, depth / 8);
}

/// Whether the declared size can be decoded within the budget. libjpeg decodes reduced inside
/// the decompressor and keeps to the budget itself; the others first decode at full size.
bool safeToDecode(const QImageReader& reader, QSize declared) {
    if (!declared.isValid())
        return true;
    if (static_cast<qint64>(declared.width()) * declared.height() > kMaxDeclaredPixels)
        return false;
    if (reader.format() == "jpeg")
        return true;
    return fitsMemory(declared, bytesPerPixel(reader.imageFormat()), kDecodeBudgetBytes);
}

/// Whether Qt's general reader keeps to the budget with the whole picture: it holds the picture
/// as the file stores it (a palette, a byte a pixel) and, while converting it for the screen or
/// scaling it down, a copy at four bytes a pixel beside it.
bool fitsGeneralReader(const QImageReader& reader, QSize declared) {
    const QImage::Format stored = reader.imageFormat();
    if (!declared.isValid() || reader.format() == "jpeg" || stored == QImage::Format_Invalid ||
        stored == QImage::Format_RGB32 || stored == QImage::Format_ARGB32_Premultiplied)
        return true;
    const qint64 pixels = qint64(declared.width()) * declared.height();
    const int storedBits = std::max(8, int(QImage::toPixelFormat(stored).bitsPerPixel()));
    return pixels * (storedBits / 8 + 4) <= kDecodeBudgetBytes;
}

QImage displayable(QImage image) {
    const QImage::Format format =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != format)
        image.convertTo(format);
    return image;
}

/// The picture turned upright as `orientation` says, as the reader's own transformation does:
/// mirrored first, then turned a quarter clockwise.
QImage turnedUpright(QImage image, QImageIOHandler::Transformations orientation) {
    const bool mirror = orientation.testFlag(QImageIOHandler::TransformationMirror);
    const bool flip = orientation.testFlag(QImageIOHandler::TransformationFlip);
    if (mirror || flip)
        image.mirror(mirror, flip);
    if (orientation.testFlag(QImageIOHandler::TransformationRotate90))
        image = image.transformed(QTransform().rotate(90));
    return image;
}

/// Whether a JPEG is read quicker whole, at libjpeg's reduction, by the general reader: a
/// single-scan file whose reduced picture is small (screens up to about 1920 x 1080). Rows pay
/// off for larger ones, and files in several scans go to the row reader, which holds libjpeg
/// to the budget.
bool jpegReadWhole(const JpegLayout& jpeg, QSize stored, QSize wanted) {
    constexpr qint64 kWholeBelowBytes = 16LL * 1024 * 1024;
    if (jpeg.multipleScans || !stored.isValid())
        return false;
    const QSize reduced = jpegReducedSize(stored, jpegEighths(stored, wanted));
    return qint64(reduced.width()) * reduced.height() * 4 < kWholeBelowBytes;
}

/// The reader of `format` that reads row by row and shrinks on the way, when the table of
/// formats gives it one, so that a picture shown smaller than it is never exists at its own
/// size.
const PictureFormat* withRows(const QByteArray& format) {
    const PictureFormat* known = formatReadByQt(format);
    return known && known->rows ? known : nullptr;
}

/// Reads the picture from `device`; `shrinking` lets the row-by-row readers have it first.
DecodedPicture read(QIODevice& device, const QString& path, QSize bound, bool shrinking) {
    QImageReader reader(&device);
    reader.setAutoTransform(true);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return failed(codeForReaderError(reader.error(), path));
    const QSize stored = reader.size();
    const QImageIOHandler::Transformations orientation = reader.transformation();
    const bool jpeg = reader.format() == "jpeg";
    JpegLayout jpegHeader;
    if (jpeg) {
        // Read from the start and put back where the reader left it, which goes on from there.
        const qint64 at = device.pos();
        if (!device.seek(0))
            return failed(loadresult::ReadError);
        jpegHeader = jpegLayout(device).value_or(JpegLayout{});
        if (!device.seek(at))
            return failed(loadresult::ReadError);
    }
    if (!safeToDecode(reader, stored))
        return failed(loadresult::OutOfMemory);
    const QSize wanted = decodeSizeFor(stored, orientation, bound);
    const bool reduced = stored.isValid() && wanted != stored;
    DecodedPicture picture;
    picture.fullSize = stored.isValid() ? uprightSize(stored, orientation) : QSize();
    picture.reduced = reduced;
    picture.format = reader.format();
    const PictureFormat* shrink = shrinking && !(jpeg && jpegReadWhole(jpegHeader, stored, wanted))
                                      ? withRows(reader.format())
                                      : nullptr;
    // A JPEG in several scans goes to libjpeg's rows at any size, which keep it to the budget.
    if ((reduced || (jpeg && jpegHeader.multipleScans)) && shrink) {
        if (std::optional<QImage> small = shrink->rows(device, wanted)) {
            picture.image = turnedUpright(std::move(*small), orientation);
            picture.decoder = QByteArray(shrink->library) + " rows";
            return picture;
        }
        // Left to the general reader, from the file's start, with a reader of its own.
        if (!device.seek(0))
            return failed(loadresult::ReadError);
        return read(device, path, bound, false);
    }
    if (!fitsGeneralReader(reader, stored))
        return failed(loadresult::OutOfMemory);
    if (reduced)
        reader.setScaledSize(wanted);
    QImage image;
    if (!reader.read(&image))
        return failed(codeForReaderError(reader.error(), path));
    picture.image = displayable(std::move(image));
    picture.decoder = "Qt's reader";
    if (!picture.fullSize.isValid())
        picture.fullSize = picture.image.size();
    return picture;
}

bool anyFile(const QByteArray&) {
    return true;
}

DecodedPicture readWithQt(QIODevice& file, const QString& path, QSize bound) {
    return read(file, path, bound, true);
}

} // namespace

const Codec kQtReadersCodec{"qt", &anyFile, &readWithQt};

QSize uprightSize(QSize stored, QImageIOHandler::Transformations orientation) {
    return orientation.testFlag(QImageIOHandler::TransformationRotate90) ? stored.transposed()
                                                                         : stored;
}

QSize decodeSizeFor(QSize stored, QImageIOHandler::Transformations orientation, QSize bound) {
    const QSize upright = uprightSize(stored, orientation);
    if (bound.isEmpty() || upright.isEmpty() ||
        (upright.width() <= bound.width() && upright.height() <= bound.height()))
        return stored;
    const QSize fitted = upright.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return uprightSize(fitted, orientation);
}

bool fitsMemory(QSize declared, int bytesPerPixel, qint64 limitBytes) {
    const qint64 bytes = qint64(declared.width()) * declared.height() * bytesPerPixel;
    return limitBytes <= 0 || bytes <= limitBytes;
}

DecodedPicture decodePicture(const QString& path, QSize bound, WithDate date) {
    if (const qint16 code = checkFile(path); code != loadresult::Ok)
        return failed(code);
    // Opened by the name's exact bytes: QImageReader(path) would lose a name that is not valid
    // UTF-8.
    const std::unique_ptr<QFile> file = platform::openForReading(path);
    if (!file)
        return failed(loadresult::ReadError);
    return decodePicture(*file, path, bound, date);
}

DecodedPicture decodePicture(QFile& file, const QString& name, QSize bound, WithDate date) {
    // The readers' own check of every picture they allocate, within the same budget.
    static const bool limited = [] {
        QImageReader::setAllocationLimit(static_cast<int>(kDecodeBudgetBytes / (1024 * 1024)));
        return true;
    }();
    Q_UNUSED(limited);
    if (file.size() <= 0)
        return failed(loadresult::ReadError);
    try {
        const PictureFormat* format = formatByFirstBytes(file.peek(64));
        DecodedPicture picture =
            (format ? *format->codec : kQtReadersCodec).decode(file, name, bound);
        if (format && format->codec != &kQtReadersCodec) {
            picture.format = format->name;
            picture.decoder = format->library;
        }
        if (picture.loadResult == loadresult::Ok && date == WithDate::Yes)
            picture.taken = photoDate(file);
        return picture;
    } catch (const std::bad_alloc&) {
        return failed(loadresult::OutOfMemory);
    }
}

} // namespace vantrel
