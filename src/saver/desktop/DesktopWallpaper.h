#pragma once

#include "desktop/DesktopCommand.h"

#include <QList>
#include <QString>

namespace vantrel {

/// The desktops whose own wallpaper setting the program knows. Unknown means a bare X server
/// (or a desktop that keeps no such setting), where the root window is painted instead.
enum class Desktop { Unknown, Gnome, Cinnamon, Mate, Kde, Xfce, Sway };

/// The running desktop, named by XDG_CURRENT_DESKTOP (a colon-separated list, first known name
/// wins) or, when that names none, by DESKTOP_SESSION.
Desktop detectDesktop(const QString& currentDesktop, const QString& session);
Desktop runningDesktop();

/// The settings commands that make `bitmapPath` the wallpaper of a GNOME-family desktop
/// (GNOME, Unity, Budgie, Cinnamon, MATE), centred first: when that first one fails the others
/// are not run. Empty for other desktops.
QList<DesktopCommand> gsettingsCommands(Desktop desktop, const QString& bitmapPath);

/// The script for Plasma's shell that gives every desktop the picture, centred.
QString plasmaScript(const QString& bitmapPath);

/// Makes the bitmap file the desktop wallpaper, centred and not tiled, through the running
/// desktop's own setting, so the choice survives the next log-on. Where that desktop has no
/// such setting or its tool fails, the root window of the X server gets the picture. False
/// when neither worked. Throws Failure 53 when the file is not there.
bool SetWallpaper(const QString& bitmapPath);

} // namespace vantrel
