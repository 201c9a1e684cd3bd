// The JPEG marker walk that decides whether a picture's coefficients fit the decode budget:
// whatever the bytes, it ends, never reads past them, and never answers a negative size.
#include "FuzzDriver.h"
#include "decoding/PictureDecoder.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const qint64 whole = vantrel::jpegWholePictureBytes(buffer);
    FUZZ_ASSERT(whole >= 0);
    // 65535 x 65535 pixels at most: 8207 blocks a side, rounded up, in 255 colours at most.
    FUZZ_ASSERT(whole <= qint64(8207) * 8207 * 128 * 255);
    return 0;
}
