#pragma once

#include <QIODevice>
#include <QImage>
#include <QSize>
#include <optional>

namespace vantrel {

/// Decodes the progressive JPEG read from `device` (from its start) to `target` (no larger than
/// the picture in either sense), in its stored sense (no EXIF orientation applied): RGB32.
///
/// Holds only the low-frequency coefficients that the reduced decode reads (k x k of each 8 x 8
/// block, k in 1, 2, 4, the smallest whose scale k/8 still covers `target`), plus one bit per
/// coefficient for whether it is nonzero (successive approximation needs it for the
/// coefficients it drops), never the whole picture's. The picture is then made a band of blocks
/// at a time and shrunk on the way (decoding/AreaShrinker.h).
///
/// Gives nothing when the file is not a progressive Huffman JPEG it reads (arithmetic coding,
/// 12-bit, CMYK or an Adobe transform other than YCbCr, more than 3 components, unusual
/// sampling), when `target` needs the full 8 x 8 (no saving: the caller's libjpeg path does it),
/// or when the data turn out broken: the caller then reads the file as before. A file that ends
/// early after its first scan gives what its scans so far hold.
std::optional<QImage> shrinkProgressiveJpeg(QIODevice& device, QSize target);

} // namespace vantrel
