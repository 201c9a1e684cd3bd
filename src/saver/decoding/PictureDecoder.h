#pragma once

#include <QColor>
#include <QDateTime>
#include <QFile>
#include <QIODevice>
#include <QImage>
#include <QImageIOHandler>
#include <QRegion>
#include <QString>

namespace vantrel {

/// A picture read from a file for showing, or the `LoadResult` code of why it was not.
struct DecodedPicture {
    QImage image;          ///< upright, RGB32 or premultiplied ARGB32; null after a failure
    qint16 loadResult = 0; ///< 0, or one of the codes of LoadResult.h
    QSize fullSize;        ///< the picture's upright size in the file
    bool reduced = false;  ///< decoded smaller than fullSize
    /// The frame a view of the bound's size shows for it (fitted whole and centred on
    /// `frameBackground`), when the decoding was asked to lay it out too; null otherwise.
    QImage frame;
    QColor frameBackground;
    /// The parts of `frame` written over the picture (its captions): they stay where they are
    /// when the picture moves.
    QRegion overlay;
    /// `image` holds the picture and the one after it, side by side.
    bool paired = false;
    /// When the photo was taken, from its metadata, else the file's modification time; invalid
    /// when unknown.
    QDateTime taken;
    /// Set when no decoder gave an answer at all: the decoding helper could not start, ended, or
    /// broke its protocol. Says what went wrong, for the user. The picture itself may be fine:
    /// `loadResult` is then loadresult::Cancelled and the picture must not be held against.
    QString outage;
    /// What read it, for the debugging log: the format (Qt's own name of it for those its
    /// readers decided) and what decoded it ("libheif", "libjpeg rows", "Qt's reader"); empty
    /// when nothing took the file.
    QByteArray format;
    QByteArray decoder;
};

/// Whether a decode reads when the photo was taken too (DecodedPicture::taken): it costs a
/// parse of the file's metadata, and only captions show it.
enum class WithDate : bool { No, Yes };

/// The upright size of a picture stored as `stored` with EXIF `orientation`: width and height
/// change places for the orientations that turn it a quarter.
QSize uprightSize(QSize stored, QImageIOHandler::Transformations orientation);

/// The size to ask the reader for (in the stored, unturned sense) so that the upright picture
/// just fits `bound`; `stored` itself when it fits already or when `bound` is empty.
QSize decodeSizeFor(QSize stored, QImageIOHandler::Transformations orientation, QSize bound);

/// Whether a picture of the declared size can be decoded within `limitBytes`, at
/// `bytesPerPixel`, when the reader cannot decode it reduced.
bool fitsMemory(QSize declared, int bytesPerPixel, qint64 limitBytes);

/// The most memory one decode may take, whatever the file declares.
inline constexpr qint64 kDecodeBudgetBytes = 256LL * 1024 * 1024;

/// The most pixels a file may declare: no camera makes pictures near this size, and anything
/// declaring more is a broken or hostile file.
inline constexpr qint64 kMaxDeclaredPixels = 400'000'000;

/// Reads the picture at `path`, first frame only, EXIF orientation applied, reduced while
/// decoding so that it is no larger than needed to fill `bound` (no reduction when `bound` is
/// empty). Which decoder reads it is the table of formats' word (decoding/PictureFormats.h):
/// HEIC/HEIF, AVIF and JPEG XL, told by their content, are read by their own libraries within
/// the same budget. With `date`, the date it was taken comes with it (photoDate). Never throws;
/// a failure is told by `loadResult`.
DecodedPicture decodePicture(const QString& path, QSize bound, WithDate date = WithDate::Yes);
/// As decodePicture, for a regular file already open for reading at its start; `name` tells
/// its kind where its content does not.
DecodedPicture decodePicture(QFile& file, const QString& name, QSize bound,
                             WithDate date = WithDate::Yes);

} // namespace vantrel
