#pragma once

#include <QImage>
#include <QSize>

namespace vantrel::platform {

/// A new image of `size` in `format`, its pixels on huge memory pages where the system offers
/// them. A screen-sized frame then costs a few page faults when first written instead of
/// thousands, which on some machines take tens of milliseconds. Small images, and systems
/// without huge pages, get a plain QImage. Like any new QImage its pixels are not set.
QImage largeImage(QSize size, QImage::Format format);

} // namespace vantrel::platform
