#pragma once

#include <QImage>

namespace vantrel {

/// The product's pictures, drawn by the program itself so they are crisp at any size.

/// A picture of `size` with nothing on it yet, for every drawing of the program to start from.
QImage transparentPicture(QSize size);

/// A small stack of photographs: a landscape on top, two more fanned out behind it.
QImage productPicture(QSize size);
/// The word mark "Vantrel" with the version's major number.
QImage productLogo(QSize size);

} // namespace vantrel
