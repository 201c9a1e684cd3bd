#pragma once

class QImage;

namespace vantrel::platform {

/// Makes `picture` the background of the display's root window, centred on a black ground and
/// not tiled, and publishes it the way other programs that draw on the desktop look for it.
/// The background outlives the process. False when no X server answers or it refused.
bool setRootBackground(const QImage& picture);

} // namespace vantrel::platform
