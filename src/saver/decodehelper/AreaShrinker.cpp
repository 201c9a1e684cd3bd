/*
 * Each source column and row is mapped once, by spans(), to the target pixel it falls in and its
 * share of it. addRow() spreads a row across target columns into m_line, then weights that line
 * into the current and next target rows of m_sums. Once a target row can take nothing more,
 * emitRow() divides its sums by the source area per target pixel and writes it, and the next row's
 * sums move up. Rows must come in order, top to bottom.
 */
#include "decodehelper/AreaShrinker.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace vantrel {

std::vector<AreaShrinker::Span> AreaShrinker::spans(int from, int to) {
    // Source pixel i covers [i, i + 1); target pixel o covers [o * scale, (o + 1) * scale).
    // Shrinking, scale >= 1, so a source pixel meets at most two target pixels.
    std::vector<Span> result(static_cast<size_t>(from));
    // For example, 5 pixels to 2 gives a scale of 2.5: pixel 1 lies wholly in target 0 (2.5 − 1
    // clamps to 1), pixel 2 puts 0.5 in target 0 and 0.5 in target 1, and pixel 4 lies in target
    // 1.
    const double scale = static_cast<double>(from) / to;
    for (int i = 0; i < from; ++i) {
        // The min keeps a rounding of i / scale from naming a column past the end.
        const int first = std::min(to - 1, static_cast<int>(i / scale));
        const double end = (first + 1) * scale;
        const double inFirst = std::clamp(end - i, 0.0, 1.0);
        result[static_cast<size_t>(i)] = {first,
                                          first + 1 < to ? static_cast<float>(inFirst) : 1.0F};
    }
    return result;
}

AreaShrinker::AreaShrinker(QSize source, QSize target, bool alpha)
    : m_source(source), m_target(target) {
    // Leaving early keeps m_result null, so isNull() holds and addRow() does nothing.
    if (source.isEmpty() || target.isEmpty() || target.width() > source.width() ||
        target.height() > source.height())
        return;
    try {
        m_columns = spans(source.width(), target.width());
        m_rows = spans(source.height(), target.height());
        m_line.assign(static_cast<size_t>(target.width()) * 4, 0.0F);
        m_sums.assign(static_cast<size_t>(target.width()) * 8, 0.0);
    } catch (const std::bad_alloc&) {
        return;
    }
    // This is the count of source pixels per target pixel, the divisor of each sum: 5 to 2 across
    // and 4 to 2 down give 2.5 × 2 = 5.
    m_area = (static_cast<double>(source.width()) / target.width()) *
             (static_cast<double>(source.height()) / target.height());
    m_result = QImage(target, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

void AreaShrinker::addRow(const uchar* pixels, QImage::Format format) {
    if (format == QImage::Format_ARGB32_Premultiplied || format == QImage::Format_RGB32) {
        addRow(reinterpret_cast<const QRgb*>(pixels));
        return;
    }
    // A one-row picture over the caller's pixels, converted on its own.
    const QImage converted = QImage(pixels, m_source.width(), 1, format)
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (converted.isNull())
        return;
    addRow(reinterpret_cast<const QRgb*>(converted.constBits()));
}

void AreaShrinker::addRow(const QRgb* pixels) {
    // Rows past the source height are dropped, since m_rows has no entry for them.
    if (isNull() || complete())
        return;
    std::fill(m_line.begin(), m_line.end(), 0.0F);
    float* line = m_line.data();
    for (int x = 0; x < m_source.width(); ++x) {
        const QRgb p = pixels[x];
        const float channels[4] = {static_cast<float>(qRed(p)), static_cast<float>(qGreen(p)),
                                   static_cast<float>(qBlue(p)), static_cast<float>(qAlpha(p))};
        const Span span = m_columns[static_cast<size_t>(x)];
        float* at = line + static_cast<ptrdiff_t>(span.first) * 4;
        if (span.weight >= 1.0F) {
            for (int c = 0; c < 4; ++c)
                at[c] += channels[c];
        } else {
            const float rest = 1.0F - span.weight;
            for (int c = 0; c < 4; ++c) {
                at[c] += channels[c] * span.weight;
                at[c + 4] += channels[c] * rest;
            }
        }
    }
    // The row's share goes to the target row it falls in, and the rest to the next one.
    const Span span = m_rows[static_cast<size_t>(m_rowsIn)];
    const size_t width = m_line.size();
    double* current = m_sums.data();
    double* next = current + width;
    if (span.weight >= 1.0F) {
        for (size_t i = 0; i < width; ++i)
            current[i] += line[i];
    } else {
        const double rest = 1.0 - span.weight;
        for (size_t i = 0; i < width; ++i) {
            current[i] += static_cast<double>(line[i]) * span.weight;
            next[i] += static_cast<double>(line[i]) * rest;
        }
    }
    ++m_rowsIn;
    // A target row is full when the next source row starts in a later one, or at the end.
    const bool last = m_rowsIn == m_source.height();
    // After the row is written, the shares carried into the next row become the current sums, and
    // the next row starts again at zero.
    if (last || m_rows[static_cast<size_t>(m_rowsIn)].first != span.first) {
        emitRow(span.first);
        std::copy(next, next + width, current);
        std::fill(next, next + width, 0.0);
    }
}

void AreaShrinker::emitRow(int row) {
    // A row that was already written, or that lies past the target, is not written again.
    if (row < m_rowsOut || row >= m_target.height())
        return;
    const auto channel = [this](double sum) {
        // For example, a sum of 1275 over an area of 5 rounds to 255.
        return std::clamp(static_cast<int>(std::lround(sum / m_area)), 0, 255);
    };
    auto* out = reinterpret_cast<QRgb*>(m_result.scanLine(row));
    const double* sums = m_sums.data();
    const bool alpha = m_result.format() == QImage::Format_ARGB32_Premultiplied;
    for (int x = 0; x < m_target.width(); ++x) {
        const double* s = sums + static_cast<ptrdiff_t>(x) * 4;
        const int a = alpha ? channel(s[3]) : 255;
        // Rounding may not lift a colour above its alpha in a premultiplied pixel.
        out[x] = qRgba(std::min(channel(s[0]), a), std::min(channel(s[1]), a),
                       std::min(channel(s[2]), a), a);
    }
    m_rowsOut = row + 1;
}

QImage shrinkByArea(const QImage& image, QSize target) {
    // The constructor leaves the shrinker null for an empty size or for a target larger than the
    // source in either sense, so this returns null then.
    AreaShrinker shrinker(image.size(), target, image.hasAlphaChannel());
    if (shrinker.isNull())
        return {};
    for (int y = 0; y < image.height(); ++y)
        shrinker.addRow(image.constScanLine(y), image.format());
    return shrinker.result();
}

} // namespace vantrel
