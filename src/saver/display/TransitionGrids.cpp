// Effects that split the view into bands, cells or pixels. Orders and thresholds come from
// tables made once per transition; a frame only compares them with the progress.

#include "display/TransitionPainters.h"
#include "platform/LargeMemory.h"

#include <QPaintEngine>
#include <QRandomGenerator>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numeric>

namespace vantrel::painters {
namespace {

// A fixed seed: the same effect number always looks the same.
constexpr quint32 kPatternSeed = 0x56544e4c;

int edge(int length, int index, int count) {
    return static_cast<int>(static_cast<qint64>(length) * index / count);
}

/// The i-th of `count` equal bands across `length` (rows when lying, else columns).
QRect band(QSize size, int index, int count, bool lying) {
    const int across = lying ? size.height() : size.width();
    const int start = edge(across, index, count);
    const int extent = edge(across, index + 1, count) - start;
    return lying ? QRect(0, start, size.width(), extent) : QRect(start, 0, extent, size.height());
}

/// The part of a band that shows after `share` of its sweep, sweeping from its start
/// (`fromMiddle` false) or opening from its middle line.
QRect bandPart(const QRect& b, double share, bool lying, bool fromMiddle) {
    const int extent = lying ? b.height() : b.width();
    const int shown = static_cast<int>(std::ceil(extent * share));
    const int start = fromMiddle ? (extent - shown) / 2 : 0;
    return lying ? QRect(b.left(), b.top() + start, b.width(), shown)
                 : QRect(b.left() + start, b.top(), shown, b.height());
}

void paintBands(Stage& s, int count, bool lying, bool fromMiddle) {
    s.painter.drawImage(0, 0, s.from);
    for (int i = 0; i < count; ++i) {
        const QRect b = band(s.from.size(), i, count, lying);
        copyPart(s.painter, s.to, bandPart(b, s.t, lying, fromMiddle));
    }
}

int rowsFor(int columns, QSize size) {
    const double rows = columns * static_cast<double>(size.height()) / std::max(1, size.width());
    return std::max(1, static_cast<int>(std::lround(rows)));
}

QRect cellRect(QSize size, int column, int row, int columns, int rows) {
    const int x = edge(size.width(), column, columns);
    const int y = edge(size.height(), row, rows);
    return {x, y, edge(size.width(), column + 1, columns) - x,
            edge(size.height(), row + 1, rows) - y};
}

/// Turns a visiting sequence of cell indexes into each cell's share.
std::vector<float> ordersFromSequence(const std::vector<int>& sequence) {
    std::vector<float> order(sequence.size());
    const auto count = static_cast<float>(sequence.size());
    for (std::size_t i = 0; i < sequence.size(); ++i)
        order[static_cast<std::size_t>(sequence[i])] = static_cast<float>(i) / count;
    return order;
}

std::vector<int> shuffledSequence(int count) {
    std::vector<int> sequence(static_cast<std::size_t>(count));
    std::iota(sequence.begin(), sequence.end(), 0);
    QRandomGenerator random(kPatternSeed);
    for (int i = count - 1; i > 0; --i)
        std::swap(sequence[static_cast<std::size_t>(i)],
                  sequence[static_cast<std::size_t>(random.bounded(i + 1))]);
    return sequence;
}

/// The cells from the outside inwards, clockwise from the top left.
std::vector<int> spiralSequence(int columns, int rows) {
    std::vector<int> sequence;
    int left = 0, top = 0, right = columns - 1, bottom = rows - 1;
    while (left <= right && top <= bottom) {
        for (int x = left; x <= right; ++x)
            sequence.push_back(top * columns + x);
        for (int y = top + 1; y <= bottom; ++y)
            sequence.push_back(y * columns + right);
        if (top < bottom)
            for (int x = right - 1; x >= left; --x)
                sequence.push_back(bottom * columns + x);
        if (left < right)
            for (int y = bottom - 1; y > top; --y)
                sequence.push_back(y * columns + left);
        ++left, ++top, --right, --bottom;
    }
    return sequence;
}

/// Row after row, each row running the other way than the one before.
std::vector<int> snakeSequence(int columns, int rows, bool byRows) {
    std::vector<int> sequence;
    const int lines = byRows ? rows : columns;
    const int along = byRows ? columns : rows;
    for (int line = 0; line < lines; ++line) {
        for (int k = 0; k < along; ++k) {
            const int step = line % 2 == 0 ? k : along - 1 - k;
            sequence.push_back(byRows ? line * columns + step : step * columns + line);
        }
    }
    return sequence;
}

/// Mirrors a grid's orders left to right and/or top to bottom.
std::vector<float> mirrored(const std::vector<float>& order, int columns, int rows, bool flipX,
                            bool flipY) {
    std::vector<float> out(order.size());
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            const int sx = flipX ? columns - 1 - x : x;
            const int sy = flipY ? rows - 1 - y : y;
            out[static_cast<std::size_t>(y * columns + x)] =
                order[static_cast<std::size_t>(sy * columns + sx)];
        }
    return out;
}

std::vector<float> diagonalOrder(int columns, int rows) {
    std::vector<float> order;
    const auto steps = static_cast<float>(columns + rows - 1);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            order.push_back(static_cast<float>(x + y) / steps);
    return order;
}

/// Lines in two passes: every other line first, top to bottom, then the lines between.
std::vector<float> interlaceOrder(int lines) {
    std::vector<float> order;
    const int perPass = (lines + 1) / 2;
    for (int i = 0; i < lines; ++i)
        order.push_back(0.5f * static_cast<float>(i % 2) +
                        0.5f * static_cast<float>(i / 2) / static_cast<float>(perPass));
    return order;
}

CellOrder grid(int columns, int rows, std::vector<float> order) {
    return {columns, rows, std::move(order)};
}

CellOrder lines(QSize size, int thickness, bool lying, std::vector<float> (*make)(int)) {
    const int count = std::max(1, (lying ? size.height() : size.width()) / thickness);
    return lying ? grid(1, count, make(count)) : grid(count, 1, make(count));
}

std::vector<float> shuffledOrder(int count) {
    return ordersFromSequence(shuffledSequence(count));
}

CellOrder spiralCells(int variant, QSize size) {
    const int columns = 16;
    const int rows = rowsFor(columns, size);
    std::vector<float> order = ordersFromSequence(spiralSequence(columns, rows));
    if (variant >= 2)
        std::transform(order.begin(), order.end(), order.begin(), [&](float o) {
            return 1.0f - 1.0f / static_cast<float>(columns * rows) - o;
        });
    return grid(columns, rows, mirrored(order, columns, rows, variant % 2 == 1, false));
}

CellOrder randomBlocksCells(int variant, QSize size) {
    const int columns = std::array{8, 16, 32, 64}[static_cast<std::size_t>(variant % 4)];
    const int rows = rowsFor(columns, size);
    return grid(columns, rows, shuffledOrder(columns * rows));
}

CellOrder snakeCells(int variant, QSize size) {
    const int columns = variant < 2 ? 12 : 24;
    const int rows = rowsFor(columns, size);
    return grid(columns, rows, ordersFromSequence(snakeSequence(columns, rows, variant % 2 == 0)));
}

CellOrder diagonalBlocksCells(int variant, QSize size) {
    const int columns = 16;
    const int rows = rowsFor(columns, size);
    return grid(
        columns, rows,
        mirrored(diagonalOrder(columns, rows), columns, rows, variant % 2 == 1, variant >= 2));
}

CellOrder randomBarsCells(int variant, QSize size) {
    return lines(size, variant < 2 ? 2 : 8, variant % 2 == 0, shuffledOrder);
}

CellOrder interlaceCells(int variant, QSize size) {
    return lines(size, 4, variant == 0, interlaceOrder);
}

} // namespace

const quint8* dissolveLevels() {
    static const std::vector<quint8> levels = [] {
        std::vector<quint8> tile(static_cast<std::size_t>(kDissolveTile) * kDissolveTile);
        QRandomGenerator random(kPatternSeed);
        random.fillRange(reinterpret_cast<quint32*>(tile.data()), tile.size() / 4);
        return tile;
    }();
    return levels.data();
}

namespace {

void paintBlinds(Stage& s, Qt::Orientation orientation) {
    constexpr std::array<int, 4> kBands{6, 10, 16, 24};
    const int count = kBands[static_cast<std::size_t>(s.variant) % kBands.size()];
    paintBands(s, count, orientation == Qt::Horizontal, false);
}

void paintBlindsHorizontal(Stage& s) {
    paintBlinds(s, Qt::Horizontal);
}

void paintBlindsVertical(Stage& s) {
    paintBlinds(s, Qt::Vertical);
}

void paintVenetian(Stage& s) {
    paintBands(s, s.variant % 2 == 0 ? 8 : 16, s.variant < 2, true);
}

void paintCheckerboard(Stage& s) {
    // Every other cell sweeps open in the first half, the cells between in the second.
    constexpr std::array<int, 4> kColumns{8, 12, 16, 24};
    const int columns = kColumns[static_cast<std::size_t>(s.variant) % kColumns.size()];
    const int rows = rowsFor(columns, s.from.size());
    s.painter.drawImage(0, 0, s.from);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            const double share = std::clamp(2.0 * s.t - (x + y) % 2, 0.0, 1.0);
            const QRect cell = cellRect(s.from.size(), x, y, columns, rows);
            copyPart(s.painter, s.to, bandPart(cell, share, true, false));
        }
}

/// Where a pixel effect writes its frame: straight into the image the painter paints on when
/// the frame lands there pixel for pixel and whole, else into the stage's scratch frame, which
/// is drawn when the effect is done.
class PixelFrame {
public:
    explicit PixelFrame(Stage& s) : m_stage(s) {
        if (QImage* image = directTarget(s)) {
            const QPoint at = s.painter.deviceTransform().map(QPoint(0, 0));
            m_bits = image->bits() + static_cast<qsizetype>(at.y()) * image->bytesPerLine() +
                     static_cast<qsizetype>(at.x()) * 4;
            m_stride = image->bytesPerLine();
            return;
        }
        if (s.scratch.size() != s.from.size() || s.scratch.format() != QImage::Format_RGB32)
            s.scratch = platform::largeImage(s.from.size(), QImage::Format_RGB32);
        m_bits = s.scratch.bits();
        m_stride = s.scratch.bytesPerLine();
        m_drawWhenDone = true;
    }
    PixelFrame(const PixelFrame&) = delete;
    PixelFrame& operator=(const PixelFrame&) = delete;
    ~PixelFrame() {
        if (m_drawWhenDone)
            m_stage.painter.drawImage(0, 0, m_stage.scratch);
    }

    QRgb* line(int y) { return reinterpret_cast<QRgb*>(m_bits + y * m_stride); }

private:
    static QImage* directTarget(Stage& s) {
        QPaintEngine* engine = s.painter.paintEngine();
        QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
        if (!device || device->devType() != QInternal::Image || s.painter.hasClipping() ||
            s.painter.opacity() < 1.0 ||
            s.painter.compositionMode() != QPainter::CompositionMode_SourceOver)
            return nullptr;
        auto* image = static_cast<QImage*>(device);
        const QTransform& m = s.painter.deviceTransform();
        const QRect area(m.map(QPoint(0, 0)), s.from.size());
        const QRegion clip = engine->systemClip();
        const bool whole = m.type() <= QTransform::TxTranslate && m.dx() == area.x() &&
                           m.dy() == area.y() && image->rect().contains(area) &&
                           (clip.isEmpty() || (QRegion(area) - clip).isEmpty());
        const bool opaque32 = image->format() == QImage::Format_RGB32 ||
                              image->format() == QImage::Format_ARGB32_Premultiplied;
        return whole && opaque32 && image->isDetached() ? image : nullptr;
    }

    Stage& m_stage;
    uchar* m_bits = nullptr;
    qsizetype m_stride = 0;
    bool m_drawWhenDone = false;
};

/// A frame in the 32-bit format the pixel effects read; the views always hand them over so.
QImage asRgb32(const QImage& image) {
    return image.format() == QImage::Format_RGB32 ? image
                                                  : image.convertToFormat(QImage::Format_RGB32);
}

const QRgb* line(const QImage& image, int y) {
    return reinterpret_cast<const QRgb*>(image.constScanLine(y));
}

/// Standing lines, narrow and many: one pass over the frame, each pixel from the picture its
/// column shows, instead of a copy per line and row.
void paintStandingLines(Stage& s) {
    const CellOrder& c = s.cells;
    const int width = s.width();
    std::vector<quint8> hidden(static_cast<std::size_t>(width));
    for (int column = 0; column < c.columns; ++column) {
        const QRect cell = cellRect(s.from.size(), column, 0, c.columns, 1);
        const bool shown = c.order[static_cast<std::size_t>(column)] < s.t;
        std::fill_n(hidden.begin() + cell.left(), cell.width(), shown ? 0 : 1);
    }
    const QImage from = asRgb32(s.from);
    const QImage to = asRgb32(s.to);
    PixelFrame frame(s);
    for (int y = 0; y < s.height(); ++y)
        pixels::selectRow(frame.line(y), line(from, y), line(to, y), hidden.data(), 1, width);
}

void paintCells(Stage& s) {
    const CellOrder& c = s.cells;
    if (c.rows == 1 && c.columns > 1) {
        paintStandingLines(s);
        return;
    }
    // Shown cells next to one another in a row are copied in one go.
    const auto shown = [&](int x, int y) {
        return c.order[static_cast<std::size_t>(y * c.columns + x)] < s.t;
    };
    s.painter.drawImage(0, 0, s.from);
    for (int y = 0; y < c.rows; ++y) {
        for (int x = 0; x < c.columns;) {
            if (!shown(x, y)) {
                ++x;
                continue;
            }
            const int first = x;
            while (x < c.columns && shown(x, y))
                ++x;
            const QRect a = cellRect(s.from.size(), first, y, c.columns, c.rows);
            const QRect b = cellRect(s.from.size(), x - 1, y, c.columns, c.rows);
            copyPart(s.painter, s.to, a.united(b));
        }
    }
}

void paintDissolve(Stage& s) {
    // Each block of grain x grain pixels shows the new picture once the progress passes its
    // random level; the levels repeat every kDissolveTile blocks, too far apart to be seen.
    const int shift = std::clamp(s.variant, 0, 2);
    const int threshold = std::clamp(static_cast<int>(s.t * 256.0), 0, 256);
    const quint8* tile = dissolveLevels();
    const QImage from = asRgb32(s.from);
    const QImage to = asRgb32(s.to);
    PixelFrame frame(s);
    const int width = s.width();
    const int period = kDissolveTile << shift; // in pixels
    std::vector<quint8> wide(static_cast<std::size_t>(period));
    for (int y = 0; y < s.height(); ++y) {
        const quint8* levels =
            tile + static_cast<std::size_t>((y >> shift) % kDissolveTile) * kDissolveTile;
        if (shift > 0) {
            if ((y & ((1 << shift) - 1)) == 0 || y == 0)
                pixels::expandLevels(wide.data(), levels, kDissolveTile, shift);
            levels = wide.data();
        }
        QRgb* out = frame.line(y);
        const QRgb* oldLine = line(from, y);
        const QRgb* newLine = line(to, y);
        for (int x = 0; x < width; x += period)
            pixels::selectRow(out + x, oldLine + x, newLine + x, levels, threshold,
                              std::min(period, width - x));
    }
}

void paintMosaic(Stage& s) {
    // Blocks grow on the old picture up to the largest, then shrink on the new one; each block
    // takes the mean colour of the picture under it.
    constexpr std::array<int, 3> kLargest{32, 16, 64};
    const int largest = kLargest[static_cast<std::size_t>(s.variant) % kLargest.size()];
    const bool firstHalf = s.t < 0.5;
    const double coarseness = firstHalf ? 2.0 * s.t : 2.0 * (1.0 - s.t);
    const int block = 1 + static_cast<int>(std::lround(coarseness * (largest - 1)));
    const QImage& source = firstHalf ? s.from : s.to;
    if (block <= 1) {
        s.painter.drawImage(0, 0, source);
        return;
    }
    const QImage picture = asRgb32(source);
    PixelFrame frame(s);
    pixels::BlockMeans means(s.width(), block);
    for (int top = 0; top < s.height(); top += block) {
        const int rows = std::min(block, s.height() - top);
        means.take(picture, top, rows);
        for (int y = top; y < top + rows; ++y)
            std::memcpy(frame.line(y), means.row(), static_cast<std::size_t>(s.width()) * 4);
    }
}

} // namespace

// The families painted here.
extern const TransitionFamily blindsHorizontal{"blinds-horizontal", 4, paintBlindsHorizontal};
extern const TransitionFamily blindsVertical{"blinds-vertical", 4, paintBlindsVertical};
extern const TransitionFamily checkerboard{"checkerboard", 4, paintCheckerboard};
extern const TransitionFamily venetian{"venetian", 4, paintVenetian};
extern const TransitionFamily randomBlocks{"random-blocks", 4, paintCells, randomBlocksCells};
extern const TransitionFamily spiral{"spiral", 4, paintCells, spiralCells};
extern const TransitionFamily snake{"snake", 4, paintCells, snakeCells};
extern const TransitionFamily diagonalBlocks{"diagonal-blocks", 4, paintCells, diagonalBlocksCells};
extern const TransitionFamily randomBars{"random-bars", 4, paintCells, randomBarsCells};
extern const TransitionFamily interlace{"interlace", 2, paintCells, interlaceCells};
extern const TransitionFamily dissolve{"dissolve", 3, paintDissolve};
extern const TransitionFamily mosaic{"mosaic", 3, paintMosaic};

} // namespace vantrel::painters
