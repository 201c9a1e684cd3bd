#pragma once

#include <QDateTime>
#include <QImage>
#include <QLocale>
#include <QRect>
#include <QString>

namespace vantrel {

/// The caption of a photo: the name of its album (the folder it lies in) and the day it was
/// taken in `locale`'s long form, with a dot between. A part that is not known is left out.
QString captionText(const QString& path, const QDateTime& taken, const QLocale& locale = QLocale());

/// Writes `text` on a dark plate in the top right corner of `place` in `frame` (or where `at`
/// says: its middle for a notice in place of a picture), in a size that suits the frame's height
/// and cut short to fit the place: readable over any picture. Gives the rectangle it covers;
/// empty when there is nothing to write.
QRect drawCaption(QImage& frame, QRect place, const QString& text,
                  Qt::Alignment at = Qt::AlignTop | Qt::AlignRight);

} // namespace vantrel
