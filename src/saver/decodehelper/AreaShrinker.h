#pragma once

#include <QImage>
#include <QRgb>
#include <QSize>
#include <vector>

namespace vantrel {

/// Shrinks a picture that arrives row by row, top to bottom, to a smaller size while it comes:
/// every pixel shown is the average of the area of the picture it covers (a box filter with
/// fractional edges), as a smooth downscale makes it. Holds two rows of sums and the result,
/// never the picture at its own size.
class AreaShrinker {
public:
    /// `source` is the size of the picture that comes, `target` no larger in either sense;
    /// `alpha` keeps transparency (premultiplied) in the result. isNull() when the memory for
    /// the result cannot be had.
    AreaShrinker(QSize source, QSize target, bool alpha);

    bool isNull() const { return m_result.isNull(); }
    QSize sourceSize() const { return m_source; }

    /// Adds the next row of the picture: source-width pixels of premultiplied ARGB32.
    void addRow(const QRgb* pixels);

    /// Adds the next row from a row of `format` pixels (converted on the way).
    void addRow(const uchar* pixels, QImage::Format format);

    /// Whether every row of the picture has come.
    bool complete() const { return m_rowsIn == m_source.height(); }

    /// The shrunk picture, RGB32 or premultiplied ARGB32; null until complete().
    QImage result() const { return complete() ? m_result : QImage(); }

private:
    /// Where one source pixel falls among the pixels shown: wholly in `first`, or split with
    /// the share `weight` in `first` and the rest in the next one.
    struct Span {
        int first = 0;
        float weight = 1;
    };
    static std::vector<Span> spans(int from, int to);
    void emitRow(int row);

    QSize m_source;
    QSize m_target;
    std::vector<Span> m_columns;
    std::vector<Span> m_rows;
    std::vector<float> m_line;  // one source row summed across into target columns
    std::vector<double> m_sums; // the target row being filled, then the next one
    QImage m_result;
    int m_rowsIn = 0;
    int m_rowsOut = 0;
    double m_area = 1;
};

/// `image` shrunk to `target` through an AreaShrinker, a row at a time, without a converted
/// copy of it at its own size. Null when the memory cannot be had.
QImage shrinkByArea(const QImage& image, QSize target);

} // namespace vantrel
