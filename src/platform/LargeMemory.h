#pragma once

#include <QImage>
#include <QSize>

namespace vantrel::platform {

/// A new image of `size` in `format`, its pixels on huge memory pages where the system offers
/// them. A screen-sized frame then costs a few page faults when first written instead of
/// thousands, which on some machines take tens of milliseconds. Small images, and systems
/// without huge pages, get a plain QImage. Like any new QImage its pixels are not set.
QImage largeImage(QSize size, QImage::Format format);

/// Makes blocks of a megabyte and more (pictures being decoded, frames, decoders' planes) go
/// back to the system as soon as they are freed, instead of staying in the allocator's pools
/// of the thread that used them: over a long show the resident memory follows what the show
/// holds at the time. Called once at start, before any other thread runs.
void returnLargeBlocksWhenFreed();

/// Gives the system back the pages that lie free in the allocator's pools of every thread,
/// for a thread that has just freed much memory in blocks of all sizes (a decode): the pools
/// would otherwise keep what one library's pattern of blocks left, and the next one's
/// would come on top.
void returnFreedMemory();

/// As returnFreedMemory(), when the allocator's pools hold more than `keptBytes` free: what a
/// small job leaves stays for the next, quick to use again; what a large one freed goes back.
void returnFreedMemoryBeyond(qint64 keptBytes);

} // namespace vantrel::platform
