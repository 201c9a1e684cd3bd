#pragma once

#include "decodehelper/Codec.h"

#include <QByteArray>
#include <QIODevice>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>
#include <span>

namespace vantrel {

/// Reads a picture a row (or a strip of rows) at a time to `target`, shrinking on the way;
/// nothing when it cannot, and the general reader takes the file from its start.
using ShrinkingReader = std::optional<QImage> (*)(QIODevice& device, QSize target);

/// Where a format keeps the Exif that says when the photo was taken, and so what finds it.
enum class DateReader {
    None,      ///< no date is looked for
    Exiv2,     ///< exiv2 reads the file itself
    HeifItem,  ///< libheif finds the primary picture's Exif item; exiv2 reads only that
    JpegXlBox, ///< libjxl finds the Exif box (unpacked when stored compressed); exiv2 reads it
};

/// One picture format the saver knows: how a file of it is recognised, what decodes it, and
/// where its date is. See PictureFormats.cpp for the table and the order it is read in.
struct PictureFormat {
    /// What the debugging log calls it; for the formats Qt's readers decide, Qt's own name of
    /// the format, which is how the row is found once a reader has taken the file.
    const char* name;
    /// Whether a file that begins with `head` (its first 64 bytes, or all of a shorter one) is
    /// of this format, whatever its name says. Null for the formats left to the content check
    /// of Qt's readers.
    bool (*recognises)(const QByteArray& head);
    /// What decodes it: its library's own codec, or Qt's readers.
    const Codec* codec;
    /// The library that decodes it, or whose rows `rows` reads; for the debugging log.
    const char* library;
    /// Reads it a row at a time and shrinks on the way, when shown smaller; null when the
    /// decoder reads it whole.
    ShrinkingReader rows;
    /// How the date it was taken is read.
    DateReader date;
    /// For exiv2 (DateReader::Exiv2): its Exiv2::ImageType, as exiv2 tells the file by its
    /// content.
    int exiv2Type;
    /// The file name suffixes, blank-separated, that tell a file of it when no reader takes
    /// the file: the user is told "not supported" instead of "unknown".
    const char* suffixes;
};

/// Every format, in the order a file is matched against them.
std::span<const PictureFormat> pictureFormats();

/// The format a file beginning with `head` is by its first bytes; null when it is left to Qt's
/// readers to decide.
const PictureFormat* formatByFirstBytes(const QByteArray& head);

/// The format of the row Qt's reader named `qtName` once it took the file; null for one the
/// table does not list.
const PictureFormat* formatReadByQt(const QByteArray& qtName);

/// Whether exiv2 reads the date of a file it tells as `exiv2Type`: only the formats the table
/// gives to it. It knows many more (camera raw files, EPS, PSD among them), and each is a
/// parser more for a hostile file to try.
bool dateReadByExiv2(int exiv2Type);

/// Whether the name of a file that no reader took tells a format the saver knows but cannot
/// read.
bool isKnownUnsupported(const QString& path);

} // namespace vantrel
