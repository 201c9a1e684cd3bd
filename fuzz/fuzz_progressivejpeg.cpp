// The progressive JPEG decoder that keeps only the low frequencies: whatever the bytes, it ends,
// never reads or writes past what it holds, and gives nothing or a picture of the size asked.
#include "FuzzDriver.h"
#include "decoding/ProgressiveJpeg.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // For the corpus's 37 x 23 pictures: an eighth, a quarter and a half.
    for (const QSize target : {QSize(4, 3), QSize(9, 6), QSize(18, 11)}) {
        const std::optional<QImage> picture = vantrel::shrinkProgressiveJpeg(buffer, target);
        FUZZ_ASSERT(!picture || picture->size() == target);
    }
    return 0;
}
