#pragma once

#include "decoding/PictureDecoder.h"

#include <QByteArray>
#include <QIODevice>
#include <QSize>
#include <QString>

namespace vantrel {

/// One picture format, read by its own library. A file goes to the first codec that knows its
/// first bytes as its own, whatever its name says.
struct Codec {
    const char* name;
    /// Whether a file that begins with `head` (its first 64 bytes, or all of a shorter one) is
    /// of this format.
    bool (*recognises)(const QByteArray& head);
    /// Reads the picture at `path` from `file`, opened at its start, as decodePicture() says.
    DecodedPicture (*decode)(QIODevice& file, const QString& path, QSize bound);
};

/// HEIC and HEIF through libheif (HeifCodec.cpp).
extern const Codec kHeifCodec;
/// AVIF through libavif (AvifCodec.cpp).
extern const Codec kAvifCodec;
/// JPEG XL through libjxl (JxlCodec.cpp).
extern const Codec kJpegXlCodec;
/// Everything else through Qt's image readers, and JPEG, PNG, TIFF and WebP through libjpeg,
/// libpng, libtiff and libwebp a row at a time when shown smaller (PictureDecoder.cpp).
extern const Codec kQtReadersCodec;

/// The codec that reads a file beginning with `head`: Qt's readers for any the others do not
/// know.
const Codec& codecFor(const QByteArray& head);

} // namespace vantrel
