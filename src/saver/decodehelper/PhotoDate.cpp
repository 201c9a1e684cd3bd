#include "decodehelper/PhotoDate.h"

#include "decodehelper/PictureFormats.h"
#include "platform/FileNames.h"

#include <QFile>
#include <QtEndian>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp> // not among exiv2.hpp's own
#include <jxl/decode.h>
#include <libheif/heif.h>
#include <memory>

namespace vantrel {
namespace {

/// Where the date may be, best first: when the shutter opened, when the picture was stored,
/// and the picture's own date, which an editor may have changed since.
constexpr const char* kDateKeys[] = {"Exif.Photo.DateTimeOriginal", "Exif.Photo.DateTimeDigitized",
                                     "Exif.Image.DateTime"};

/// The most a JPEG XL file's Exif box may take: a JPEG's whole Exif must fit 64 KiB, and the
/// other formats' rarely hold more than a thumbnail beside it.
constexpr qsizetype kMostExifBytes = 4 * 1024 * 1024;

/// exiv2 once for the process: silent (its warnings about broken files would go to stderr),
/// and its XMP parser set up before any thread needs it. Its own reader of HEIF, AVIF and JPEG
/// XL stays off: those files' Exif is found by their own libraries.
void prepareExiv2() {
    static const bool prepared = [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
        return true;
    }();
    Q_UNUSED(prepared);
}

std::optional<QDateTime> dateIn(const Exiv2::ExifData& exif) {
    for (const char* key : kDateKeys) {
        const auto found = exif.findKey(Exiv2::ExifKey(key));
        if (found == exif.end())
            continue;
        if (auto date = exifDateTime(QString::fromStdString(found->toString())))
            return date;
    }
    return std::nullopt;
}

/// A whole file read straight from the page cache, so that a library that wants it in memory
/// reads only the pages it looks at.
class MappedFile {
public:
    explicit MappedFile(QFile& file) : m_file(file), m_size(file.size()) {
        m_data = m_size > 0 ? file.map(0, m_size) : nullptr;
    }
    ~MappedFile() {
        if (m_data)
            m_file.unmap(m_data);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const uchar* data() const { return m_data; }
    qint64 size() const { return m_size; }

private:
    QFile& m_file;
    qint64 m_size;
    uchar* m_data = nullptr;
};

/// The date in an Exif block as HEIF items and JPEG XL boxes hold it: the TIFF structure after
/// four bytes that say how far past them it starts.
std::optional<QDateTime> dateInExifBlock(const QByteArray& block) {
    if (block.size() < 4)
        return std::nullopt;
    const quint32 skip = qFromBigEndian<quint32>(block.constData());
    if (skip > quint32(block.size() - 4))
        return std::nullopt;
    const auto* tiff = reinterpret_cast<const Exiv2::byte*>(block.constData()) + 4 + skip;
    Exiv2::ExifData exif;
    Exiv2::ExifParser::decode(exif, tiff, uint32_t(block.size() - 4 - skip));
    return dateIn(exif);
}

/// The contents of a JPEG XL file's Exif box, unpacked when it was stored compressed ("brob");
/// empty when there is none (a bare codestream has no boxes at all) or it is larger than any
/// Exif should be.
QByteArray jpegXlExifBox(const uchar* data, qint64 size) {
    if (JxlSignatureCheck(data, size_t(size)) != JXL_SIG_CONTAINER)
        return {};
    const std::unique_ptr<JxlDecoder, decltype(&JxlDecoderDestroy)> decoder(
        JxlDecoderCreate(nullptr), &JxlDecoderDestroy);
    if (!decoder || JxlDecoderSubscribeEvents(decoder.get(), JXL_DEC_BOX) != JXL_DEC_SUCCESS ||
        JxlDecoderSetDecompressBoxes(decoder.get(), JXL_TRUE) != JXL_DEC_SUCCESS ||
        JxlDecoderSetInput(decoder.get(), data, size_t(size)) != JXL_DEC_SUCCESS)
        return {};
    JxlDecoderCloseInput(decoder.get());
    QByteArray box;
    bool inExif = false;
    for (;;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(decoder.get());
        if (inExif && (status == JXL_DEC_BOX || status == JXL_DEC_SUCCESS)) {
            box.chop(qsizetype(JxlDecoderReleaseBoxBuffer(decoder.get())));
            return box;
        }
        if (status == JXL_DEC_BOX) {
            JxlBoxType type;
            if (JxlDecoderGetBoxType(decoder.get(), type, JXL_TRUE) != JXL_DEC_SUCCESS)
                return {};
            if (std::memcmp(type, "Exif", 4) == 0) {
                box.resize(64 * 1024);
                JxlDecoderSetBoxBuffer(decoder.get(), reinterpret_cast<uint8_t*>(box.data()),
                                       size_t(box.size()));
                inExif = true;
            }
        } else if (status == JXL_DEC_BOX_NEED_MORE_OUTPUT && box.size() < kMostExifBytes) {
            const qsizetype filled =
                box.size() - qsizetype(JxlDecoderReleaseBoxBuffer(decoder.get()));
            box.resize(box.size() * 2);
            JxlDecoderSetBoxBuffer(decoder.get(), reinterpret_cast<uint8_t*>(box.data()) + filled,
                                   size_t(box.size() - filled));
        } else {
            return {}; // done without one, broken, or too large
        }
    }
}

/// The Exif block of a HEIF or AVIF file's primary picture. Debian's exiv2 (0.27) misreads
/// the item locations that libheif and phones write (`iloc` version 1), so libheif finds the
/// block and exiv2 reads only what is in it.
QByteArray heifExifBlock(const uchar* data, qint64 size) {
    const std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(),
                                                                              &heif_context_free);
    if (!context ||
        heif_context_read_from_memory_without_copy(context.get(), data, size_t(size), nullptr)
                .code != heif_error_Ok)
        return {};
    heif_image_handle* primary = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &primary).code != heif_error_Ok)
        return {};
    const std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(
        primary, &heif_image_handle_release);
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(primary, "Exif", &id, 1) < 1)
        return {};
    const size_t length = heif_image_handle_get_metadata_size(primary, id);
    if (length > size_t(kMostExifBytes))
        return {};
    QByteArray block(qsizetype(length), Qt::Uninitialized);
    if (heif_image_handle_get_metadata(primary, id, block.data()).code != heif_error_Ok)
        return {};
    return block;
}

/// How much of a JPEG exiv2 is given. Its metadata segments all come before the picture, but
/// exiv2 looks at every byte until the first scan: in a broken file of gigabytes that takes
/// seconds, which would cost the helper its time limit, and the picture with it.
constexpr qint64 kJpegMetadataWindow = 8 * 1024 * 1024;

std::optional<QDateTime> dateInPicture(const uchar* data, qint64 size) {
    const int type = Exiv2::ImageFactory::getType(data, long(size));
    if (!dateReadByExiv2(type))
        return std::nullopt;
    if (type == Exiv2::ImageType::jpeg)
        size = qMin(size, kJpegMetadataWindow);
    const auto image = Exiv2::ImageFactory::open(data, long(size));
    if (!image.get())
        return std::nullopt;
    image->readMetadata();
    return dateIn(image->exifData());
}

} // namespace

std::optional<QDateTime> exifDateTime(QStringView text) {
    // Fields are padded with NULs or spaces to their declared length.
    while (!text.isEmpty() && (text.back() == u'\0' || text.back().isSpace()))
        text.chop(1);
    const QDateTime date =
        QDateTime::fromString(text.toString(), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QDateTime> readDateTaken(QFile& file) {
    prepareExiv2();
    const MappedFile mapped(file);
    if (!mapped.data())
        return std::nullopt;
    try {
        // Told by the file's first bytes as the decoder tells it; the formats left to Qt's
        // readers are told by exiv2 itself.
        const PictureFormat* format =
            formatByFirstBytes(QByteArray::fromRawData(reinterpret_cast<const char*>(mapped.data()),
                                                       qsizetype(qMin<qint64>(mapped.size(), 64))));
        switch (format ? format->date : DateReader::Exiv2) {
        case DateReader::None:
            return std::nullopt;
        case DateReader::Exiv2:
            return dateInPicture(mapped.data(), mapped.size());
        case DateReader::HeifItem:
            return dateInExifBlock(heifExifBlock(mapped.data(), mapped.size()));
        case DateReader::JpegXlBox:
            return dateInExifBlock(jpegXlExifBox(mapped.data(), mapped.size()));
        }
        return std::nullopt;
    } catch (...) {
        // exiv2 throws for every file it cannot make sense of, and bad_alloc for one that
        // declares more than there is memory for: neither has a date.
        return std::nullopt;
    }
}

std::optional<QDateTime> readDateTaken(const QString& path) {
    const std::unique_ptr<QFile> file = platform::openForReading(path);
    return file ? readDateTaken(*file) : std::nullopt;
}

QDateTime photoDate(QFile& file) {
    if (std::optional<QDateTime> taken = readDateTaken(file))
        return *taken;
    return file.fileTime(QFileDevice::FileModificationTime);
}

QDateTime photoDate(const QString& path) {
    const std::unique_ptr<QFile> file = platform::openForReading(path);
    return file ? photoDate(*file) : QDateTime();
}

} // namespace vantrel
