#pragma once

#include "decoding/DecodedPicture.h"
#include "decoding/LoadResult.h"

namespace vantrel::test {

/// What a decoder gives for a picture it read.
inline DecodedPicture decodedAs(QImage image) {
    DecodedPicture decoded;
    decoded.image = std::move(image);
    return decoded;
}

/// What the decoding service gives when no decoder could look at the picture at all.
inline DecodedPicture decoderOutage(const QString& why) {
    DecodedPicture decoded;
    decoded.loadResult = loadresult::Cancelled;
    decoded.outage = why;
    return decoded;
}

} // namespace vantrel::test
