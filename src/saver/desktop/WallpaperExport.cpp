/*
 * Writes a picture to a fixed BMP file in the user's data folder and makes that file the wallpaper
 * in three steps: delete the old file, save the new one, then hand it to the target's setter. Each
 * step runs through step, which drops the failures its filter accepts. The dialog export drops
 * every failure and still shows its message. The first-run export drops only a missing file and
 * lets any other failure reach its caller. WallpaperTarget carries the file and the setter, and
 * desktop() gives the real ones.
 */
#include "desktop/WallpaperExport.h"

#include "base/Failure.h"
#include "base/Messages.h"
#include "desktop/DesktopWallpaper.h"
#include "storage/Settings.h"
#include "widgets/BusyCursor.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QStandardPaths>

namespace vantrel {

namespace {

/// A picture as the bitmap holds it: opaque, with what was transparent shown on black.
QImage opaque(const QImage& picture) {
    if (!picture.hasAlphaChannel()) {
        return picture.convertToFormat(QImage::Format_RGB32);
    }
    // RGB32 holds no alpha, so a transparent picture is drawn over black; an opaque one only
    // changes format.
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::black);
    QPainter(&flat).drawImage(0, 0, picture);
    return flat;
}

/// Runs one step of an export; a failure of the kind `passesOver` accepts is dropped.
template <class Step, class Accept> void step(Step&& run, Accept&& passesOver) {
    try {
        run();
    } catch (const Failure& f) {
        if (!passesOver(f)) {
            // Rethrows the same Failure, so the caller sees it unchanged.
            throw;
        }
    }
}

bool anyFailure(const Failure&) {
    return true;
}

bool missingFile(const Failure& f) {
    return f.number() == failure::FileNotFound;
}

/// The picture decoded for the export. Failure 53 when the file is gone, 481 when it is no
/// picture that can be read.
QImage loadedPicture(const QString& path, const DecodedPicture& decoded) {
    if (!decoded.image.isNull()) {
        return decoded.image;
    }
    if (!QFileInfo::exists(path)) {
        throw Failure(failure::FileNotFound);
    }
    throw Failure(481, QStringLiteral("Invalid picture"));
}

} // namespace

QString wallpaperFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/vantrel/Vantrel.bmp");
}

void deleteWallpaperFile(const QString& path) {
    QFile file(path);
    if (!file.exists()) {
        throw Failure(failure::FileNotFound);
    }
    if (!file.remove()) {
        throw Failure(failure::PermissionDenied);
    }
}

void saveWallpaperFile(const QImage& picture, const QString& path) {
    if (picture.isNull()) {
        throw Failure(failure::ObjectNotSet);
    }
    // Ignores mkpath's result; if the folder cannot be made, open fails and fileFailure reports
    // it.
    QDir().mkpath(QFileInfo(path).absolutePath()); // a folder it cannot make fails below
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw fileFailure(file, path);
    }
    QImageWriter writer(&file, "bmp");
    // The flush is checked too, so buffered data that cannot be written counts as an I/O failure.
    if (!writer.write(opaque(picture)) || !file.flush()) {
        throw Failure(failure::DeviceIoError);
    }
}

WallpaperTarget WallpaperTarget::desktop() {
    return {wallpaperFilePath(), [](const QString& bitmapPath) {
                SetWallpaper(bitmapPath);
            }};
}

void exportWallpaperFromDialog(const QImage& picture, const WallpaperTarget& target) {
    {
        const BusyCursor busy;
        // A missing old file is dropped along with every other failure, so a first export goes on.
        step([&] { deleteWallpaperFile(target.file); }, anyFailure);
        step([&] { saveWallpaperFile(picture, target.file); }, anyFailure);
        step([&] { target.setWallpaper(target.file); }, anyFailure);
    }
    showMessage(message(MessageId::WallpaperSaved));
}

void exportFirstRunWallpaper(SettingsStore& settings, const QString& picturePath,
                             const PictureLoader& loadPicture, const WallpaperTarget& target) {
    // FirstRun is set to "Y" before loading. A decode that reports an outage resets it to "N" and
    // exports nothing.
    settings.write(Setting::FirstRun, QStringLiteral("Y"));
    const DecodedPicture decoded = loadPicture(picturePath);
    if (!decoded.outage.isEmpty()) {
        step([&] { settings.write(Setting::FirstRun, QStringLiteral("N")); }, anyFailure);
        return;
    }
    QImage picture;
    // When the file is missing, its failure is dropped and picture stays null. saveWallpaperFile
    // then throws ObjectNotSet, which this filter does not pass over. An unreadable picture (481)
    // also passes through.
    step([&] { picture = loadedPicture(picturePath, decoded); }, missingFile);
    step([&] { deleteWallpaperFile(target.file); }, missingFile);
    step([&] { saveWallpaperFile(picture, target.file); }, missingFile);
    step([&] { target.setWallpaper(target.file); }, missingFile);
}

} // namespace vantrel
