#pragma once

#include "decoding/DecodedPicture.h"

#include <QImage>
#include <QString>
#include <functional>

namespace vantrel {

class SettingsStore;

/// The wallpaper file: "Vantrel.bmp" in the program's folder of the user's data location
/// ($XDG_DATA_HOME/vantrel), the one place both the program and the desktop can reach that the
/// user may write to. One fixed file, overwritten by every export.
QString wallpaperFilePath();

/// Deletes the wallpaper file. Throws Failure 53 when there is none, 70 when it stays.
void deleteWallpaperFile(const QString& path);

/// Writes `picture` as a Windows bitmap to `path`, creating its folder first. Throws Failure 91
/// for no picture at all, or the failure of the file.
void saveWallpaperFile(const QImage& picture, const QString& path);

/// Where an export puts its bitmap and how the bitmap becomes the wallpaper: the desktop's own
/// setting for the program, a recording one in tests.
struct WallpaperTarget {
    QString file = wallpaperFilePath();
    std::function<void(const QString& bitmapPath)> setWallpaper;

    static WallpaperTarget desktop();
};

/// The settings dialog's export of its preview picture. Every step runs even when an earlier
/// one failed, and the user is told the picture is the wallpaper in every case.
void exportWallpaperFromDialog(const QImage& picture,
                               const WallpaperTarget& target = WallpaperTarget::desktop());

/// Decodes a picture for showing: a null image when it cannot, with the decoder's `outage`
/// when no decoder could look at the picture at all.
using PictureLoader = std::function<DecodedPicture(const QString& path)>;

/// The first-run export of one album picture, at most once per user: FIRSTRUN becomes "Y"
/// before anything else, so a picture that breaks the export is not tried again. A step whose
/// file is missing (Failure 53) is passed over; any other failure leaves by the exception. A
/// picture that no decoder could look at (an outage) costs nothing: no wallpaper, no failure,
/// and FIRSTRUN back at "N", since the picture itself was never tried.
void exportFirstRunWallpaper(SettingsStore& settings, const QString& picturePath,
                             const PictureLoader& loadPicture, const WallpaperTarget& target);

} // namespace vantrel
