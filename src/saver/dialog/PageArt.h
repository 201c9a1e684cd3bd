#pragma once

#include <QImage>

namespace vantrel {

/// The small pictures of the play list pages, drawn here so that they scale with the screen
/// and the pages need no picture files. Each on a transparent ground.

/// A thick arrow pointing up, or down when `up` is false.
QImage arrowPicture(QSize size, bool up);
/// A trash can with its lid.
QImage trashCanPicture(QSize size);
/// The words "Click to Save as Wallpaper" under the thumbnail.
QImage wallpaperCaptionPicture(QSize size);
/// The round button that plays a sound, or stops it when `playing`.
QImage playButtonPicture(QSize size, bool playing);

} // namespace vantrel
