/*
 * Allocates big images on 2 MiB-aligned blocks advised for huge pages, and falls back to a plain
 * QImage.
 */
#include "platform/LargeImages.h"

#include <algorithm>
#include <cstdlib>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace vantrel::platform {

QImage largeImage(QSize size, QImage::Format format) {
#ifdef Q_OS_LINUX
    constexpr std::size_t kHugePage = std::size_t(2) << 20;
    const QImage shape(1, 1, format); // the depth of the format, without the pixels
    // Lines are padded to 32 bits, as QImage lays them out; a width of 1920 at 32 bits gives 7680.
    const qsizetype bytesPerLine = ((qsizetype(size.width()) * shape.depth() + 31) / 32) * 4;
    const auto bytes = static_cast<std::size_t>(bytesPerLine) *
                       static_cast<std::size_t>(std::max(size.height(), 0));
    if (size.isEmpty() || bytes < kHugePage)
        return QImage(size, format);
    // aligned_alloc needs a multiple of the alignment. 7680 × 1080 = 8,294,400 bytes rounds up to
    // four pages, 8,388,608 bytes.
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* pixels = std::aligned_alloc(kHugePage, rounded);
    if (!pixels)
        return QImage(size, format);
    madvise(pixels, rounded, MADV_HUGEPAGE); // a hint: without it the pages are just smaller
    // The image only borrows the block; its cleanup frees it when the last copy goes.
    return QImage(
        static_cast<uchar*>(pixels), size.width(), size.height(), bytesPerLine, format,
        [](void* block) { std::free(block); }, pixels);
#else
    return QImage(size, format);
#endif
}

} // namespace vantrel::platform
