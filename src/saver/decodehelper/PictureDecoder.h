#pragma once

#include "decoding/DecodedPicture.h"

#include <QFile>
#include <QImageIOHandler>
#include <QString>

namespace vantrel {

/// The upright size of a picture stored as `stored` with EXIF `orientation`: width and height
/// change places for the orientations that turn it a quarter.
QSize uprightSize(QSize stored, QImageIOHandler::Transformations orientation);

/// The size to ask the reader for (in the stored, unturned sense) so that the upright picture
/// just fits `bound`; `stored` itself when it fits already or when `bound` is empty.
QSize decodeSizeFor(QSize stored, QImageIOHandler::Transformations orientation, QSize bound);

/// Whether a picture of the declared size can be decoded within `limitBytes`, at
/// `bytesPerPixel`, when the reader cannot decode it reduced.
bool fitsMemory(QSize declared, int bytesPerPixel, qint64 limitBytes);

/// The most pixels a file may declare: no camera makes pictures near this size, and anything
/// declaring more is a broken or hostile file.
inline constexpr qint64 kMaxDeclaredPixels = 400'000'000;

/// Reads the picture at `path`, first frame only, EXIF orientation applied, reduced while
/// decoding so that it is no larger than needed to fill `bound` (no reduction when `bound` is
/// empty). Which decoder reads it is the table of formats' word (decodehelper/PictureFormats.h):
/// HEIC/HEIF, AVIF and JPEG XL, told by their content, are read by their own libraries within
/// the same budget. With `date`, the date it was taken comes with it (photoDate). Never throws;
/// a failure is told by `loadResult`.
DecodedPicture decodePicture(const QString& path, QSize bound, WithDate date = WithDate::Yes);
/// As decodePicture, for a regular file already open for reading at its start; `name` tells
/// its kind where its content does not.
DecodedPicture decodePicture(QFile& file, const QString& name, QSize bound,
                             WithDate date = WithDate::Yes);

} // namespace vantrel
