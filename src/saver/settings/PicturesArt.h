#pragma once

#include <QImage>

namespace vantrel {

/// The small pictures of the Pictures page, drawn here so that they scale with the screen.

/// A thick arrow pointing up, or down when `up` is false.
QImage arrowPicture(QSize size, bool up);
/// A trash can with its lid.
QImage trashCanPicture(QSize size);
/// The words "Click to Save as Wallpaper" under the thumbnail.
QImage wallpaperCaptionPicture(QSize size);

} // namespace vantrel
