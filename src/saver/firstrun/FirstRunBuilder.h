#pragma once

#include "desktop/WallpaperExport.h"
#include "storage/ListFiles.h"

#include <QImage>
#include <QString>
#include <QStringList>

namespace vantrel {

class SettingsStore;

/// Decodes a picture as the saver shows it (through the saver's own decoder, with its size and
/// memory checks), scaled down, when it is larger, to fit the primary screen. A null image when
/// it cannot be read; the decoder's outage when it could not be looked at.
DecodedPicture decodeForScreen(const QString& path);

/// What the builder needs beyond the data folder and the settings.
struct FirstRunOptions {
    PictureLoader loadPicture = decodeForScreen;
    WallpaperTarget wallpaper = WallpaperTarget::desktop();
};

/// Lists every file of every album, album after album, into "playlist.txt". While FIRSTRUN
/// reads "N", the first file whose name holds "0001" also becomes the desktop wallpaper; what
/// happens to the wallpaper (a store that cannot be written, a picture that cannot be read)
/// costs only the wallpaper, never the list. True when the list was written; any other failure
/// but a missing file ends the build with false and no message, leaving the old list file as it
/// was.
bool BuildPlayList(const QString& dataFolder, SettingsStore& settings,
                   const FirstRunOptions& options = {});

/// Builds the play list and, when that worked, reads it into the saver's play list and its
/// display list. Returns what the build returned.
bool FirstRunPlayList(const QString& dataFolder, SettingsStore& settings, TextList& paths,
                      TextList& display, const FirstRunOptions& options = {});

} // namespace vantrel
