// Effects that split the view into bands, cells or pixels. Orders and thresholds come from
// tables made once per transition; a frame only compares them with the progress.

#include "display/TransitionPainters.h"

#include <QRandomGenerator>
#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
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

CellOrder spiralOrder(int variant, QSize size) {
    const int columns = 16;
    const int rows = rowsFor(columns, size);
    std::vector<float> order = ordersFromSequence(spiralSequence(columns, rows));
    if (variant >= 2)
        std::transform(order.begin(), order.end(), order.begin(), [&](float o) {
            return 1.0f - 1.0f / static_cast<float>(columns * rows) - o;
        });
    return grid(columns, rows, mirrored(order, columns, rows, variant % 2 == 1, false));
}

} // namespace

CellOrder cellOrderFor(const EffectChoice& choice, QSize size) {
    const int v = choice.variant;
    switch (choice.family) {
    case Family::RandomBlocks: {
        const int columns = std::array{8, 16, 32, 64}[static_cast<std::size_t>(v % 4)];
        const int rows = rowsFor(columns, size);
        return grid(columns, rows, shuffledOrder(columns * rows));
    }
    case Family::Spiral:
        return spiralOrder(v, size);
    case Family::Snake: {
        const int columns = v < 2 ? 12 : 24;
        const int rows = rowsFor(columns, size);
        return grid(columns, rows, ordersFromSequence(snakeSequence(columns, rows, v % 2 == 0)));
    }
    case Family::DiagonalBlocks: {
        const int columns = 16;
        const int rows = rowsFor(columns, size);
        return grid(columns, rows,
                    mirrored(diagonalOrder(columns, rows), columns, rows, v % 2 == 1, v >= 2));
    }
    case Family::RandomBars:
        return lines(size, v < 2 ? 2 : 8, v % 2 == 0, shuffledOrder);
    case Family::Interlace:
        return lines(size, 4, v == 0, interlaceOrder);
    default:
        return {};
    }
}

namespace {

DissolveOrder workOutDissolveOrder(int variant, QSize size) {
    // Random levels per block of grain x grain pixels, then the pixels sorted by level
    // (a counting sort) so each frame visits only the pixels it newly shows.
    const int grain = 1 << std::clamp(variant, 0, 2);
    const int columns = (size.width() + grain - 1) / grain;
    const int rows = (size.height() + grain - 1) / grain;
    std::vector<quint8> blocks(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    QRandomGenerator random(kPatternSeed);
    quint32 bits = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        if (i % 4 == 0)
            bits = random.generate();
        blocks[i] = static_cast<quint8>(bits >> (8 * (i % 4)));
    }
    const auto levelAt = [&](int x, int y) {
        return blocks[static_cast<std::size_t>((y / grain) * columns + x / grain)];
    };
    DissolveOrder order;
    order.levelStart.assign(257, 0);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            ++order.levelStart[levelAt(x, y) + 1u];
    std::partial_sum(order.levelStart.begin(), order.levelStart.end(), order.levelStart.begin());
    std::vector<quint32> next(order.levelStart.begin(), order.levelStart.end() - 1);
    order.pixels.resize(order.levelStart.back());
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            order.pixels[next[levelAt(x, y)]++] = static_cast<quint32>(y * size.width() + x);
    return order;
}

} // namespace

std::shared_ptr<const DissolveOrder> dissolveOrderFor(int variant, QSize size) {
    struct Kept {
        int variant;
        QSize size;
        std::shared_ptr<const DissolveOrder> order;
    };
    // The three variants at each of a few sizes: what a running show uses, on every monitor.
    constexpr std::size_t kMostKept = 3 * 4;
    static std::mutex mutex;
    static std::vector<Kept> kept;
    {
        const std::lock_guard lock(mutex);
        const auto found = std::find_if(kept.begin(), kept.end(), [&](const Kept& k) {
            return k.variant == variant && k.size == size;
        });
        if (found != kept.end())
            return found->order;
    }
    auto order = std::make_shared<const DissolveOrder>(workOutDissolveOrder(variant, size));
    const std::lock_guard lock(mutex);
    if (kept.size() == kMostKept)
        kept.erase(kept.begin());
    kept.push_back({variant, size, order});
    return order;
}

void paintBlinds(Stage& s, Qt::Orientation orientation) {
    constexpr std::array<int, 4> kBands{6, 10, 16, 24};
    const int count = kBands[static_cast<std::size_t>(s.variant) % kBands.size()];
    paintBands(s, count, orientation == Qt::Horizontal, false);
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

void paintCells(Stage& s) {
    // Shown cells next to one another in a row are copied in one go.
    const CellOrder& c = s.cells;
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
    // The working frame carries on from the last frame while the progress only grows, as it
    // does on screen; anything else starts it again from the old picture.
    const QImage to =
        s.to.format() == QImage::Format_RGB32 ? s.to : s.to.convertToFormat(QImage::Format_RGB32);
    const int level = std::clamp(static_cast<int>(s.t * 256.0), 0, 256);
    DissolveProgress& done = s.dissolveProgress;
    if (s.scratch.size() != s.from.size() || done.fromKey != s.from.cacheKey() ||
        done.toKey != s.to.cacheKey() || level < done.level) {
        s.scratch = s.from.convertToFormat(QImage::Format_RGB32);
        done = {0, s.from.cacheKey(), s.to.cacheKey()};
    }
    // 32-bit scan lines hold no padding, so a pixel index addresses both images directly.
    const auto* source = reinterpret_cast<const QRgb*>(to.constBits());
    auto* target = reinterpret_cast<QRgb*>(s.scratch.bits());
    const quint32* pixels = s.dissolve.pixels.data();
    const auto first = s.dissolve.levelStart[static_cast<std::size_t>(done.level)];
    const auto last = s.dissolve.levelStart[static_cast<std::size_t>(level)];
    for (quint32 i = first; i < last; ++i)
        target[pixels[i]] = source[pixels[i]];
    done.level = level;
    done.fromKey = s.from.cacheKey();
    s.painter.drawImage(0, 0, s.scratch);
}

void paintMosaic(Stage& s) {
    // Blocks grow on the old picture up to the largest, then shrink on the new one.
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
    const QSize small((s.width() + block - 1) / block, (s.height() + block - 1) / block);
    const QImage coarse = source.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    s.painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    s.painter.drawImage(QRect(0, 0, small.width() * block, small.height() * block), coarse);
}

} // namespace vantrel::painters
