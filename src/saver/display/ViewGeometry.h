#pragma once

#include "widgets/Twips.h"

#include <QColor>
#include <QImage>
#include <QRect>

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

} // namespace vantrel
