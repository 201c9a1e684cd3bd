#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>
#include <optional>

class QFile;

namespace vantrel {

/// The date and time an EXIF date field holds ("YYYY:MM:DD HH:MM:SS", as the camera's clock
/// said, so in local time with no zone); nothing for any other text, a zero date
/// ("0000:00:00 00:00:00") or a date that cannot be.
std::optional<QDateTime> exifDateTime(QStringView text);

/// When the photo at `path` was taken, from its EXIF metadata: DateTimeOriginal, else
/// DateTimeDigitized, else the picture's own DateTime. The Exif is read by exiv2 in JPEG, PNG,
/// TIFF and WebP; in HEIC/HEIF and AVIF libheif finds it first, in JPEG XL libjxl (which
/// unpacks a compressed box). Nothing when the file has none or is not what it claims to be;
/// never throws.
std::optional<QDateTime> readDateTaken(const QString& path);

/// readDateTaken of a file already open for reading; its position does not change.
std::optional<QDateTime> readDateTaken(QFile& file);

/// When the photo at `path` was taken (readDateTaken), else the file's last modification;
/// invalid when the file cannot be opened.
QDateTime photoDate(const QString& path);

/// photoDate of a file already open for reading.
QDateTime photoDate(QFile& file);

} // namespace vantrel
