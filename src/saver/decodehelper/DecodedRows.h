#pragma once

#include "decodehelper/AreaShrinker.h"
#include "decodehelper/PictureDecoder.h"

#include <QByteArray>
#include <QColorSpace>
#include <QIODevice>
#include <QTransform>

namespace vantrel {

// What the codecs that decode a whole file in memory share: the budget's checks, the way rows
// are averaged down to the size shown, and the picture brought upright and into sRGB.

/// A picture that could not be read, with the load result that says why.
DecodedPicture failedPicture(qint16 code);

/// Whether a picture of `width` x `height` (as the file declares it) may be decoded: its 8-bit
/// RGBA output must fit the budget, whatever the library needs besides.
bool declaredSizeFits(qint64 width, qint64 height);

/// The picture that `decode` makes of the whole file, read from its start into memory; a file
/// larger than the budget is refused before it is read.
DecodedPicture decodeWholeFile(QIODevice& file, QSize bound,
                               DecodedPicture (*decode)(const QByteArray& bytes, QSize bound));

/// The colour space of an ICC profile; none (taken as sRGB) when Qt cannot use it.
QColorSpace fromIcc(const QByteArray& icc);

/// The colour space that coded colour primaries (ITU-T H.273) name, for the wide gamuts that
/// cameras use; none for sRGB and for what cannot be shown faithfully anyway.
QColorSpace fromPrimaries(int primaries);

/// How a picture's stored pixels are brought upright after they are shrunk: turned (a multiple
/// of a quarter), then mirrored.
struct Upright {
    QTransform turn;
    bool mirrorLeftRight = false;
    bool mirrorTopBottom = false;

    QImageIOHandler::Transformations orientation() const {
        return turn.m11() == 0 ? QImageIOHandler::TransformationRotate90
                               : QImageIOHandler::TransformationNone;
    }
};

/// Scales the whole decoded picture (its pixels still in the file's stored sense) smoothly to
/// fit `bound`, turns it upright and brings it to the view's formats and to sRGB.
DecodedPicture finishWhole(QImage image, QSize bound, const QColorSpace& colours = {},
                           const Upright& upright = {});

/// The rows of a picture being decoded, taken top to bottom in the stored sense and averaged
/// down to the size shown as they come (kept as they are when it is shown at its own size), so
/// that the picture never exists at its own size in our memory.
class RowSink {
public:
    RowSink(QSize stored, QSize bound, bool alpha, const Upright& upright = {});

    bool isNull() const { return m_shrinker.isNull(); }
    int width() const { return m_shrinker.sourceSize().width(); }
    int height() const { return m_shrinker.sourceSize().height(); }
    bool complete() const { return m_shrinker.complete(); }

    void addRow(const QRgb* premultiplied) { m_shrinker.addRow(premultiplied); }
    void addRow(const uchar* pixels, QImage::Format format) { m_shrinker.addRow(pixels, format); }

    /// The picture once every row has come; an invalid file's error when rows are missing.
    DecodedPicture finish(const QColorSpace& colours) const;

private:
    AreaShrinker m_shrinker;
    Upright m_upright;
};

} // namespace vantrel
