#pragma once

#include "decoding/PictureDecoder.h"

#include <QByteArray>
#include <QSize>

namespace vantrel {

/// The picture formats of today's phones and cameras that their own libraries read for us.
enum class PhoneFormat { None, Heif, Avif, JpegXl };

/// The format that a file's first bytes (at least its `ftyp` box, or 12 bytes) announce;
/// None for anything else.
PhoneFormat phoneFormatOf(const QByteArray& head);

/// Decodes the whole file `bytes` of `format`: the primary picture, upright (the format's own
/// turning and mirroring applied once; EXIF inside the file is not applied again), 8-bit sRGB,
/// scaled smoothly to fit `bound` when larger. Pictures that declare more than the decoding
/// budget are refused before their memory is taken. Never throws.
DecodedPicture decodePhonePicture(PhoneFormat format, const QByteArray& bytes, QSize bound);

} // namespace vantrel
