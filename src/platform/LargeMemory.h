#pragma once

#include <QImage>
#include <QSize>
#include <cstddef>
#include <cstdlib>
#include <memory>

namespace vantrel::platform {

/// A new image of `size` in `format`, its pixels on huge memory pages where the system offers
/// them. A screen-sized frame then costs a few page faults when first written instead of
/// thousands, which on some machines take tens of milliseconds. Small images, and systems
/// without huge pages, get a plain QImage. Like any new QImage its pixels are not set.
QImage largeImage(QSize size, QImage::Format format);

struct FreeLargeBuffer {
    void operator()(char* block) const { std::free(block); }
};
using LargeBuffer = std::unique_ptr<char[], FreeLargeBuffer>;

/// `bytes` of memory, not set, on huge pages where the system offers them (see largeImage);
/// null when there is not that much memory.
LargeBuffer largeBuffer(std::size_t bytes);

} // namespace vantrel::platform
