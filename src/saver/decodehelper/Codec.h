#pragma once

#include "decodehelper/PictureDecoder.h"

#include <QByteArray>
#include <QIODevice>
#include <QSize>
#include <QString>

namespace vantrel {

/// One picture format, read by its own library. A file goes to the first codec in the table of
/// formats (PictureFormats.h) that knows its first bytes as its own, whatever its name says.
struct Codec {
    const char* name;
    /// Whether a file that begins with `head` (its first 64 bytes, or all of a shorter one) is
    /// of this format.
    bool (*recognises)(const QByteArray& head);
    /// Reads the picture at `path` from `file`, opened at its start, as decodePicture() says.
    DecodedPicture (*decode)(QIODevice& file, const QString& path, QSize bound);
};

// The codecs of their own libraries are named in the table of formats (PictureFormats.cpp),
// which is all that uses them.

/// Everything else through Qt's image readers, and JPEG, PNG, TIFF and WebP through libjpeg,
/// libpng, libtiff and libwebp a row at a time when shown smaller (PictureDecoder.cpp).
extern const Codec kQtReadersCodec;

/// The codec that reads a file beginning with `head`, as the table of formats says: Qt's
/// readers for any the others do not know (PictureFormats.cpp).
const Codec& codecFor(const QByteArray& head);

} // namespace vantrel
