#pragma once

#include <QImage>

namespace vantrel {

/// The pictures of the settings dialog's eight toolbar buttons, drawn by the program itself.
enum class ToolbarPicture { Exit, Pictures, Options, Sounds, Preview, About, Support, AddOns };

QImage toolbarPicture(ToolbarPicture which, QSize size);

} // namespace vantrel
