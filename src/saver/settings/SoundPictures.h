#pragma once

#include <QPixmap>
#include <QSize>

namespace vantrel {

/// The pictures of the sound page, drawn here so the page needs no picture files.
enum class SoundPicture { Play, Stop, Trash, Up, Down };

/// The picture `which` at `size`, on a transparent ground.
QPixmap soundPicture(SoundPicture which, QSize size);

} // namespace vantrel
