#pragma once

#include <QString>

namespace vantrel {

/// The words for an image view's LoadResult code; empty for a code without any.
QString pictureLoadFailureText(qint16 code);

/// Tells the user which picture failed to load and why: "Error " + the code's words +
/// " With the photo " + path + ".". A failure while showing it ends in the "Write Settings"
/// report.
void ShowPictureLoadError(qint16 code, const QString& path);

} // namespace vantrel
