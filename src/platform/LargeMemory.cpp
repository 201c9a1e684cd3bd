#include "platform/LargeMemory.h"

#include <algorithm>
#include <cstdlib>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace vantrel::platform {
namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

/// Memory for `bytes` aligned to huge pages and marked for them, or null.
void* hugePageBlock(std::size_t bytes) {
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* block = std::aligned_alloc(kHugePage, rounded);
#ifdef Q_OS_LINUX
    if (block)
        madvise(block, rounded, MADV_HUGEPAGE); // a hint: without it the pages are just smaller
#endif
    return block;
}

} // namespace

QImage largeImage(QSize size, QImage::Format format) {
    const QImage shape(1, 1, format); // the depth of the format, without the pixels
    const qsizetype bytesPerLine = ((qsizetype(size.width()) * shape.depth() + 31) / 32) * 4;
    const auto bytes = static_cast<std::size_t>(bytesPerLine) *
                       static_cast<std::size_t>(std::max(size.height(), 0));
    if (size.isEmpty() || bytes < kHugePage)
        return QImage(size, format);
    void* pixels = hugePageBlock(bytes);
    if (!pixels)
        return QImage(size, format);
    return QImage(
        static_cast<uchar*>(pixels), size.width(), size.height(), bytesPerLine, format,
        [](void* block) { std::free(block); }, pixels);
}

void returnLargeBlocksWhenFreed() {
#ifdef __GLIBC__
    // A fixed threshold: glibc would otherwise raise it to each large block freed, up to 32 MB,
    // and keep such blocks in its pools from then on.
    constexpr int kLargeBlock = 1 << 20;
    mallopt(M_MMAP_THRESHOLD, kLargeBlock);
    mallopt(M_TRIM_THRESHOLD, 2 * kLargeBlock);
#endif
}

void returnFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void returnFreedMemoryBeyond(qint64 keptBytes) {
#ifdef __GLIBC__
    if (static_cast<qint64>(mallinfo2().fordblks) > keptBytes)
        malloc_trim(0);
#else
    Q_UNUSED(keptBytes);
#endif
}

} // namespace vantrel::platform
