#pragma once

#include <QImage>

namespace vantrel {

/// The About box's hidden picture: a glowing ember with sparks rising from it, on a transparent
/// background, drawn by the program at any size.
QImage emberPicture(QSize size);

} // namespace vantrel
