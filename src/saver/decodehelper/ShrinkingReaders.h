#pragma once

#include <QIODevice>
#include <QImage>
#include <QSize>
#include <optional>

namespace vantrel {

/// Readers that decode a picture a row (or a strip of rows) at a time and shrink it on the way
/// (decodehelper/AreaShrinker.h), so that a picture shown smaller than it is never exists at its
/// own size in memory. Each reads `device` from its start and gives the picture in its stored
/// sense (no orientation applied), at `target`: RGB32 or premultiplied ARGB32.
///
/// They give nothing when the file is laid out in a way they do not read row by row, or when
/// it turns out broken on the way: the caller then reads it as before.

/// JPEG through libjpeg, baseline and progressive: grey, YCbCr or RGB, decoded at the smallest
/// of libjpeg's reductions that covers `target` and shrunk from there a row at a time. Throws
/// std::bad_alloc when the file needs more memory than the decoding budget (libjpeg holds the
/// coefficients of a whole progressive picture, whatever size it decodes to). Files that libjpeg
/// finds damaged, and other colours (CMYK), are left to the caller.
std::optional<QImage> shrinkJpeg(QIODevice& device, QSize target);

/// What libjpeg reads of a JPEG's header.
struct JpegLayout {
    QSize size;
    bool multipleScans = false; ///< progressive, or colours in scans of their own
};

/// The header of the JPEG read from `device` where it stands; nothing when it is no JPEG.
std::optional<JpegLayout> jpegLayout(QIODevice& device);

/// The size libjpeg gives a picture of `source` reduced to `eighths` eighths (rounded up).
QSize jpegReducedSize(QSize source, int eighths);

/// The smallest of libjpeg's reductions, in eighths, whose picture still covers `target`.
int jpegEighths(QSize source, QSize target);

/// PNG through libpng: any bit depth and colour type, not interlaced.
std::optional<QImage> shrinkPng(QIODevice& device, QSize target);

/// TIFF through libtiff, its first picture: 8- or 16-bit grey or RGB (with alpha) in strips,
/// row by row; any other kind libtiff turns into RGBA (palette, CMYK, YCbCr, tiles), a strip or
/// a row of tiles at a time, when stored upright.
std::optional<QImage> shrinkTiff(QIODevice& device, QSize target);

/// A still WebP through libwebp, decoded straight at `target` by its own scaler.
std::optional<QImage> shrinkWebp(QIODevice& device, QSize target);

} // namespace vantrel
