#include "firstrun/FirstRunBuilder.h"

#include "decoding/DecodeService.h"
#include "storage/Failure.h"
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

/// Adds the album's files to the list, and makes the wallpaper from the first "0001" file
/// while the user has had none yet.
void addAlbum(const QString& albumFolder, TextList& list, SettingsStore& settings,
              const FirstRunOptions& options) {
    for (const QString& name : sortedFileNames(albumFolder)) {
        if (name.contains(u'\r') || name.contains(u'\n')) {
            continue; // a list file holds one path a line: this name cannot be one
        }
        const QString path = albumFolder + u'/' + name;
        list.entries.append(path);
        if (name.contains(QLatin1String("0001")) &&
            settings.readForSaver(Setting::FirstRun) == QLatin1String("N")) {
            exportFirstRunWallpaper(settings, path, options.loadPicture, options.wallpaper);
        }
    }
}

} // namespace

QImage decodeForScreen(const QString& path) {
    return decodeInHelper(path, screenSize()).image;
}

bool BuildPlayList(const QString& dataFolder, SettingsStore& settings,
                   const FirstRunOptions& options) {
    const QString albumsFolder = dataFolder + QStringLiteral("/albums");
    try {
        TextList list;
        for (const QString& album : sortedFolderNames(albumsFolder)) {
            addAlbum(albumsFolder + u'/' + album, list, settings, options);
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
