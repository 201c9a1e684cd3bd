#include "firstrun/FirstRunBuilder.h"

#include "base/Failure.h"
#include "decoding/DecodeService.h"
#include "storage/Folders.h"
#include "storage/Settings.h"

#include <QGuiApplication>
#include <QScreen>

namespace vantrel {

namespace {

/// The size of the primary screen; an invalid size without a screen to ask.
QSize screenSize() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return {};
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize();
}

/// Makes the wallpaper from the first "0001" picture while the user has had none yet. Whatever
/// goes wrong (a store that cannot be read or written, a picture that cannot be read) costs the
/// wallpaper alone: the list is what the saver needs to show anything at all.
void tryWallpaper(const QString& path, SettingsStore& settings, const FirstRunOptions& options) {
    try {
        if (settings.readForSaver(Setting::FirstRun) == QLatin1String("N")) {
            exportFirstRunWallpaper(settings, path, options.loadPicture, options.wallpaper);
        }
    } catch (const Failure&) {
        // no wallpaper this time
    }
}

/// Adds the album's files to the list, and tries the wallpaper at the first "0001" file met.
void addAlbum(const QString& albumFolder, TextList& list, SettingsStore& settings,
              const FirstRunOptions& options, bool& wallpaperTried) {
    for (const QString& name : sortedFileNames(albumFolder)) {
        if (name.contains(u'\r') || name.contains(u'\n')) {
            continue; // a list file holds one path a line: this name cannot be one
        }
        const QString path = albumFolder + u'/' + name;
        list.entries.append(path);
        if (!wallpaperTried && name.contains(QLatin1String("0001"))) {
            wallpaperTried = true;
            tryWallpaper(path, settings, options);
        }
    }
}

} // namespace

DecodedPicture decodeForScreen(const QString& path) {
    return decodeInHelper(path, screenSize());
}

bool BuildPlayList(const QString& dataFolder, SettingsStore& settings,
                   const FirstRunOptions& options) {
    const QString albumsFolder = dataFolder + QStringLiteral("/albums");
    try {
        TextList list;
        bool wallpaperTried = false;
        for (const QString& album : sortedFolderNames(albumsFolder)) {
            addAlbum(albumsFolder + u'/' + album, list, settings, options, wallpaperTried);
        }
        SavePlayList(dataFolder, list, kPlayListFile);
        return true;
    } catch (const Failure&) {
        return false; // the saver goes on with its empty play list
    }
}

bool FirstRunPlayList(const QString& dataFolder, SettingsStore& settings, TextList& paths,
                      TextList& display, const FirstRunOptions& options) {
    if (!BuildPlayList(dataFolder, settings, options)) {
        return false;
    }
    display.clear();
    ReadPlayList(dataFolder, paths, kPlayListFile, display);
    return true;
}

} // namespace vantrel
