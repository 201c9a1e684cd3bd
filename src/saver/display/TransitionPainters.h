#pragma once

// What the effect families' painters share. Each family is defined beside its painter.

#include "display/Transition.h"

#include <QPainter>
#include <vector>

namespace vantrel::painters {

/// What one frame of an effect is painted from.
struct Stage {
    QPainter& painter;
    const QImage& from;
    const QImage& to;
    double t;
    int variant;
    const CellOrder& cells;
    QImage& scratch; ///< a frame of the view's size for effects that work pixel by pixel

    int width() const { return from.width(); }
    int height() const { return from.height(); }
};

/// Copies the part `r` of an image to the same place, unscaled.
inline void copyPart(QPainter& painter, const QImage& image, const QRect& r) {
    const QRect part = r.intersected(image.rect());
    if (!part.isEmpty())
        painter.drawImage(part.topLeft(), image, part);
}

/// Side of the square tile of random levels that the dissolve repeats over the view.
inline constexpr int kDissolveTile = 1024;
/// The tile's levels (0 to 255), row by row; made once, on first use, safe on any thread.
const quint8* dissolveLevels();

/// Pixel work on whole scan lines of 32-bit frames.
namespace pixels {
/// dst[x] = to[x] where levels[x] < threshold, else from[x], for `count` pixels.
void selectRow(QRgb* dst, const QRgb* from, const QRgb* to, const quint8* levels, int threshold,
               int count);
/// Widens a tile row of `period` levels to `period << shift`, each level `1 << shift` wide.
void expandLevels(quint8* levels, const quint8* tileRow, int period, int shift);

/// A row of square blocks across a frame, each in the mean colour of the picture under it,
/// from samples spread evenly over the block: one for every two pixels each way, at most 4 x 4.
class BlockMeans {
public:
    BlockMeans(int width, int block);
    /// Works out the blocks of `picture` (32-bit) in `rows` rows from `top`.
    void take(const QImage& picture, int top, int rows);
    /// One pixel row of the blocks last taken, `width` pixels.
    const QRgb* row() const { return m_row.data(); }

private:
    int m_block;
    std::vector<int> m_sampleX;       ///< the columns sampled, block after block
    std::vector<int> m_samplesBefore; ///< per block, where its samples start; one more at the end
    std::vector<QRgb> m_row;
};
} // namespace pixels

} // namespace vantrel::painters
