#include "decodehelper/DecodedRows.h"

#include "decoding/LoadResult.h"

#include <QPointF>
#include <climits>

namespace vantrel {
namespace {

/// The size, in the stored sense, that a picture of `stored` pixels is shrunk to so that it
/// fits `bound` once upright; `stored` itself when it fits already.
QSize shrunkSize(QSize stored, const Upright& upright, QSize bound) {
    return decodeSizeFor(stored, upright.orientation(), bound);
}

/// Turns the picture `image` (already shrunk from `stored` pixels, or `stored` itself) upright
/// and brings it to the view's formats and to sRGB.
DecodedPicture finishShrunk(QImage image, QSize stored, const QColorSpace& colours,
                            const Upright& upright) {
    if (image.isNull())
        return failedPicture(loadresult::OutOfMemory);
    DecodedPicture picture;
    picture.fullSize = uprightSize(stored, upright.orientation());
    picture.reduced = image.size() != stored;
    if (!upright.turn.isIdentity())
        image = image.transformed(upright.turn);
    if (upright.mirrorLeftRight || upright.mirrorTopBottom)
        image.mirror(upright.mirrorLeftRight, upright.mirrorTopBottom);
    const QImage::Format format =
        image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != format)
        image.convertTo(format);
    // A wide-gamut picture's colours brought into sRGB, at the size shown.
    if (colours.isValid() && colours != QColorSpace(QColorSpace::SRgb)) {
        image.setColorSpace(colours);
        image.convertToColorSpace(QColorSpace::SRgb);
    }
    if (image.isNull())
        return failedPicture(loadresult::OutOfMemory);
    picture.image = std::move(image);
    return picture;
}

} // namespace

DecodedPicture failedPicture(qint16 code) {
    DecodedPicture picture;
    picture.loadResult = code;
    return picture;
}

bool declaredSizeFits(qint64 width, qint64 height) {
    if (width <= 0 || height <= 0 || width > INT_MAX / 4 || height > INT_MAX / 4)
        return false;
    return width * height <= kMaxDeclaredPixels &&
           fitsMemory(QSize(int(width), int(height)), 4, kDecodeBudgetBytes);
}

DecodedPicture decodeWholeFile(QIODevice& file, QSize bound,
                               DecodedPicture (*decode)(const QByteArray& bytes, QSize bound)) {
    if (file.size() > kDecodeBudgetBytes)
        return failedPicture(loadresult::OutOfMemory);
    const QByteArray bytes = file.readAll();
    if (bytes.size() != file.size())
        return failedPicture(loadresult::ReadError);
    return decode(bytes, bound);
}

QColorSpace fromIcc(const QByteArray& icc) {
    return icc.isEmpty() ? QColorSpace() : QColorSpace::fromIccProfile(icc);
}

QColorSpace fromPrimaries(int primaries) {
    switch (primaries) {
    case 12: // Display P3
        return QColorSpace(QColorSpace::DisplayP3);
    case 9: // BT.2020 with a gamma-like transfer
        return QColorSpace(QPointF(0.3127, 0.3290), QPointF(0.708, 0.292), QPointF(0.170, 0.797),
                           QPointF(0.131, 0.046), QColorSpace::TransferFunction::SRgb);
    default:
        return {};
    }
}

DecodedPicture finishWhole(QImage image, QSize bound, const QColorSpace& colours,
                           const Upright& upright) {
    if (image.isNull())
        return failedPicture(loadresult::OutOfMemory);
    const QSize stored = image.size();
    const QSize wanted = shrunkSize(stored, upright, bound);
    // Averaged down a row at a time: no converted copy of the whole picture on the way.
    if (wanted != stored)
        image = shrinkByArea(image, wanted);
    return finishShrunk(std::move(image), stored, colours, upright);
}

RowSink::RowSink(QSize stored, QSize bound, bool alpha, const Upright& upright)
    : m_shrinker(stored, shrunkSize(stored, upright, bound), alpha), m_upright(upright) {
}

DecodedPicture RowSink::finish(const QColorSpace& colours) const {
    if (!m_shrinker.complete())
        return failedPicture(loadresult::InvalidFormat);
    return finishShrunk(m_shrinker.result(), m_shrinker.sourceSize(), colours, m_upright);
}

} // namespace vantrel
