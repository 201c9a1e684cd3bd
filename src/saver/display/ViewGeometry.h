#pragma once

#include "widgets/Twips.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QRectF>

namespace vantrel {

/// The display mode that fits the whole picture into the view, centred.
inline constexpr qint32 kDisplayModeFit = 4;

/// Where a picture of `picture` size lies when fitted whole into `view`, aspect ratio kept and
/// centred. Empty when either size is empty.
QRect fitRect(QSize picture, QSize view);

/// The frame that the view shows for `picture`: the background colour, with the picture fitted
/// and centred in display mode 4, else at its own size and centred. A null picture gives the
/// background alone.
QImage composeFrame(const QImage& picture, QSize view, const QColor& background, qint32 mode);

/// Fills `frame` outside `place`, where the picture lies, with a blurred and darkened
/// enlargement of the same picture covering the whole frame: the fill beside a picture whose
/// shape is not the frame's.
void fillAroundWithBlur(QImage& frame, const QImage& picture, QRect place);

/// Whether two pictures of these sizes stand side by side in a view of `view` size: both
/// upright (taller than wide) on a view wider than tall.
bool pairsSideBySide(QSize first, QSize second, QSize view);

/// Two pictures side by side as one, each fitted to half of `view` at the same height, with a
/// narrow gap of `gap` colour between them.
struct PicturePair {
    QImage picture;
    QRect first;  ///< where the first one lies in it
    QRect second; ///< and the second one
};
PicturePair sideBySide(const QImage& first, const QImage& second, QSize view, const QColor& gap);

/// The part of a picture of `picture` size that is `zoom` times smaller than the whole, centred
/// as near to `centre` (0 to 1 across and down) as it can be while it lies inside the picture.
QRectF zoomedFraming(QSizeF picture, double zoom, QPointF centre);

/// Milliseconds between two frames of a move from `from` to `to` over `moveMs`, on a screen where
/// one pixel of the framing is `pixelsPerUnit` pixels: long enough that no frame is wasted, short
/// enough that no edge ever moves more than a pixel from one frame to the next, which, drawn at
/// its exact sub-pixel place, looks like a glide. Never shorter than a frame of a display refreshed
/// `refreshHz` times a second (60 when it does not say), nor longer than a tenth of a second.
int moveStepMs(const QRectF& from, const QRectF& to, double pixelsPerUnit, int moveMs,
               double refreshHz);

/// The framing `progress` (0 to 1) of the way from `from` to `to`, easing in and out: inside
/// the picture whenever both ends are.
QRectF framingAt(const QRectF& from, const QRectF& to, double progress);

} // namespace vantrel
