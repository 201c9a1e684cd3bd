// Pixel loops of the effects that work on whole scan lines. They are written so the compiler
// turns them into vector instructions: no branches per pixel, plain arrays.

#include "display/TransitionPainters.h"

#include <algorithm>

namespace vantrel::painters::pixels {

void selectRow(QRgb* dst, const QRgb* from, const QRgb* to, const quint8* levels, int threshold,
               int count) {
    for (int x = 0; x < count; ++x) {
        const QRgb takeNew = 0u - static_cast<QRgb>(levels[x] < threshold);
        dst[x] = (to[x] & takeNew) | (from[x] & ~takeNew);
    }
}

void expandLevels(quint8* levels, const quint8* tileRow, int period, int shift) {
    for (int x = 0; x < period << shift; ++x)
        levels[x] = tileRow[x >> shift];
}

namespace {

/// One sample for every two pixels across `extent`, at least one and at most four, spread
/// evenly: `sample(offset)` for each. A frame of small blocks then reads a quarter of the
/// picture at most, and a large block still takes its colour from all over it.
template <class Sample> void samplesAcross(int extent, Sample&& sample) {
    const int count = std::clamp(extent / 2, 1, 4);
    for (int i = 0; i < count; ++i)
        sample((2 * i + 1) * extent / (2 * count));
}

} // namespace

BlockMeans::BlockMeans(int width, int block)
    : m_block(block), m_row(static_cast<std::size_t>(width)) {
    for (int left = 0; left < width; left += block) {
        m_samplesBefore.push_back(static_cast<int>(m_sampleX.size()));
        samplesAcross(std::min(block, width - left),
                      [&](int offset) { m_sampleX.push_back(left + offset); });
    }
    m_samplesBefore.push_back(static_cast<int>(m_sampleX.size()));
}

void BlockMeans::take(const QImage& picture, int top, int rows) {
    // Red and blue add up side by side in one word: 16 samples of 255 stay below 16 bits.
    const std::size_t blocks = m_samplesBefore.size() - 1;
    std::vector<quint32> redBlue(blocks, 0);
    std::vector<quint32> green(blocks, 0);
    int sampledRows = 0;
    samplesAcross(rows, [&](int offset) {
        ++sampledRows;
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(top + offset));
        for (std::size_t b = 0; b < blocks; ++b) {
            for (int i = m_samplesBefore[b]; i < m_samplesBefore[b + 1]; ++i) {
                const QRgb p = line[m_sampleX[static_cast<std::size_t>(i)]];
                redBlue[b] += p & 0x00ff00ffu;
                green[b] += (p >> 8) & 0xffu;
            }
        }
    });
    QRgb* out = m_row.data();
    const int width = static_cast<int>(m_row.size());
    for (std::size_t b = 0; b < blocks; ++b) {
        const auto n =
            static_cast<quint32>(sampledRows * (m_samplesBefore[b + 1] - m_samplesBefore[b]));
        const quint32 red = ((redBlue[b] >> 16) + n / 2) / n;
        const quint32 blue = ((redBlue[b] & 0xffffu) + n / 2) / n;
        const quint32 g = (green[b] + n / 2) / n;
        const QRgb colour = 0xff000000u | (red << 16) | (g << 8) | blue;
        const int left = static_cast<int>(b) * m_block;
        std::fill_n(out + left, std::min(m_block, width - left), colour);
    }
}

} // namespace vantrel::painters::pixels
