#include "decodehelper/PictureFormats.h"

#include "decodehelper/ShrinkingReaders.h"

#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp> // not among exiv2.hpp's own
#include <libheif/heif.h>

namespace vantrel {

/// HEIC and HEIF through libheif (HeifCodec.cpp).
extern const Codec kHeifCodec;
/// AVIF through libavif (AvifCodec.cpp).
extern const Codec kAvifCodec;
/// JPEG XL through libjxl (JxlCodec.cpp).
extern const Codec kJpegXlCodec;

namespace {

template <const Codec& codec> bool codecRecognises(const QByteArray& head) {
    return codec.recognises(head);
}

/// Any other ISO media file of a brand libheif knows of (HEIF sequences of other brands, MP4
/// and QuickTime video): none of ours reads it, but a plug-in of Qt's may.
bool isOtherIsoMedia(const QByteArray& head) {
    return head.size() >= 12 && std::memcmp(head.constData() + 4, "ftyp", 4) == 0 &&
           heif_check_filetype(reinterpret_cast<const uint8_t*>(head.constData()),
                               int(std::min<qsizetype>(head.size(), 64))) != heif_filetype_no;
}

// Every picture format, in the order a file is matched against them.
//
// First the formats told by their first bytes, whatever the file is named (a phone's pictures
// often come named otherwise): their own libraries decode them reduced and within the budget,
// where Qt's readers know them, if at all, only through plug-ins that read them whole. JPEG XL's
// signature cannot be mistaken for another's. AVIF goes before HEIF: both are ISO media files of
// the same container, and an AVIF file often lists the HEIF brand "mif1" too, so libavif must have
// it before libheif takes every file of that brand. Any other ISO media file is left to Qt's
// readers, but its Exif, if it has one, is still where libheif finds it.
//
// Then the formats Qt's readers decide by the file's content; a row is found by the name of
// the reader that took the file. JPEG, PNG, TIFF and WebP have row readers of their own
// libraries: when a picture is shown smaller than it is, they go before Qt's reader and shrink
// it a row at a time, so that it never exists at its own size (a JPEG in several scans goes to
// libjpeg's rows at any size, which keep it to the budget; a small single-scan JPEG is read
// quicker whole, reduced by libjpeg, by Qt's reader). At its own size a picture gains nothing
// from rows and goes to Qt's reader. A row reader that cannot read a file hands it to Qt's.
//
// Last the formats only named: no reader here may take them (a plug-in of Qt's sometimes
// does), and a file of one that none takes is "not supported" rather than "unknown".
constexpr auto kJxl = &codecRecognises<kJpegXlCodec>;
constexpr auto kAvif = &codecRecognises<kAvifCodec>;
constexpr auto kHeif = &codecRecognises<kHeifCodec>;
const Codec* const kQt = &kQtReadersCodec;
constexpr DateReader kNoDate = DateReader::None;

// clang-format off
const std::array kFormats{
    // name        first bytes      decoder         library    rows        date                  exiv2 type                    suffixes
    PictureFormat{"jxl",       kJxl,            &kJpegXlCodec, "libjxl",  nullptr,    DateReader::JpegXlBox, 0,                          ""},
    PictureFormat{"avif",      kAvif,           &kAvifCodec,   "libavif", nullptr,    DateReader::HeifItem,  0,                          ""},
    PictureFormat{"heif",      kHeif,           &kHeifCodec,   "libheif", nullptr,    DateReader::HeifItem,  0,                          ""},
    PictureFormat{"iso media", isOtherIsoMedia, kQt,           "Qt",      nullptr,    DateReader::HeifItem,  0,                          ""},
    PictureFormat{"jpeg",      nullptr,         kQt,           "libjpeg", shrinkJpeg, DateReader::Exiv2,     Exiv2::ImageType::jpeg,     ""},
    PictureFormat{"png",       nullptr,         kQt,           "libpng",  shrinkPng,  DateReader::Exiv2,     Exiv2::ImageType::png,      ""},
    PictureFormat{"tiff",      nullptr,         kQt,           "libtiff", shrinkTiff, DateReader::Exiv2,     Exiv2::ImageType::tiff,     ""},
    PictureFormat{"webp",      nullptr,         kQt,           "libwebp", shrinkWebp, DateReader::Exiv2,     Exiv2::ImageType::webp,     ""},
    PictureFormat{"jp2",       nullptr,         kQt,           "Qt",      nullptr,    kNoDate,               0,                          "jp2 j2k"},
    PictureFormat{"psd",       nullptr,         kQt,           "Qt",      nullptr,    kNoDate,               0,                          "psd"},
    PictureFormat{"pcx",       nullptr,         kQt,           "Qt",      nullptr,    kNoDate,               0,                          "pcx"},
    PictureFormat{"tga",       nullptr,         kQt,           "Qt",      nullptr,    kNoDate,               0,                          "tga"},
    PictureFormat{"raw",       nullptr,         kQt,           "Qt",      nullptr,    kNoDate,               0,                          "cr2 nef dng arw raw"},
    PictureFormat{"wmf",       nullptr,         kQt,           "Qt",      nullptr,    kNoDate,               0,                          "emf wmf"},
    PictureFormat{"ico",       nullptr,         kQt,           "Qt",      nullptr,    kNoDate,               0,                          "ico"},
};
// clang-format on

} // namespace

std::span<const PictureFormat> pictureFormats() {
    return kFormats;
}

const PictureFormat* formatByFirstBytes(const QByteArray& head) {
    for (const PictureFormat& format : kFormats) {
        if (format.recognises && format.recognises(head))
            return &format;
    }
    return nullptr;
}

const PictureFormat* formatReadByQt(const QByteArray& qtName) {
    for (const PictureFormat& format : kFormats) {
        if (!format.recognises && qtName == format.name)
            return &format;
    }
    return nullptr;
}

bool dateReadByExiv2(int exiv2Type) {
    return std::any_of(kFormats.begin(), kFormats.end(), [exiv2Type](const PictureFormat& format) {
        return format.date == DateReader::Exiv2 && format.exiv2Type == exiv2Type;
    });
}

bool isKnownUnsupported(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix.isEmpty())
        return false;
    return std::any_of(kFormats.begin(), kFormats.end(), [&suffix](const PictureFormat& format) {
        return QString::fromLatin1(format.suffixes)
            .split(u' ', Qt::SkipEmptyParts)
            .contains(suffix);
    });
}

const Codec& codecFor(const QByteArray& head) {
    const PictureFormat* format = formatByFirstBytes(head);
    return format ? *format->codec : kQtReadersCodec;
}

} // namespace vantrel
