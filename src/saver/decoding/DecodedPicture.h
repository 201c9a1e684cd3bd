#pragma once

#include <QColor>
#include <QDateTime>
#include <QImage>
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

/// The most memory one decode may take, whatever the file declares.
inline constexpr qint64 kDecodeBudgetBytes = 256LL * 1024 * 1024;

} // namespace vantrel
