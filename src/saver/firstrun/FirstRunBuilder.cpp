#include "firstrun/FirstRunBuilder.h"

#include "storage/Failure.h"
#include "storage/Settings.h"

#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>
#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

namespace vantrel {

namespace {

namespace fs = std::filesystem;

/// The size of the primary screen; an invalid size without a screen to ask.
QSize screenSize() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return {};
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize();
}

Failure listingFailure(const std::error_code& error) {
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) {
        return Failure(failure::PathNotFound);
    }
    if (error == std::errc::permission_denied) {
        return Failure(failure::PermissionDenied);
    }
    return Failure(failure::PathFileAccessError);
}

/// Alphabetical regardless of case; case decides only between names that differ in nothing
/// else, so the order never depends on the listing's. Each name is folded once, not at every
/// comparison: albums hold thousands of files.
void sortByName(QStringList& names) {
    std::vector<std::pair<QString, QString>> keyed;
    keyed.reserve(names.size());
    for (QString& name : names) {
        keyed.emplace_back(name.toCaseFolded(), std::move(name));
    }
    std::sort(keyed.begin(), keyed.end());
    for (qsizetype i = 0; i < names.size(); ++i) {
        names[i] = std::move(keyed[i].second);
    }
}

/// Names of the entries of `folder` that `wanted` accepts, hidden ones left out, sorted.
template <class Wanted> QStringList sortedNames(const QString& folder, Wanted&& wanted) {
    std::error_code error;
    fs::directory_iterator it(fs::path(QFile::encodeName(folder).toStdString()), error);
    QStringList names;
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const fs::path name = it->path().filename();
        const std::string& native = name.native();
        std::error_code typeError; // an entry that vanished meanwhile is simply not listed
        if (native.front() != '.' && wanted(*it, typeError)) {
            names.append(QFile::decodeName(QByteArray::fromStdString(native)));
        }
    }
    if (error) {
        throw listingFailure(error);
    }
    sortByName(names);
    return names;
}

/// Adds the album's files to the list, and makes the wallpaper from the first "0001" file
/// while the user has had none yet.
void addAlbum(const QString& albumFolder, TextList& list, SettingsStore& settings,
              const FirstRunOptions& options) {
    for (const QString& name : albumFileNames(albumFolder)) {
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
    return decodeToFit(path, screenSize());
}

QImage decodeToFit(const QString& path, QSize bounds) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (bounds.isValid() && stored.isValid()) {
        // The stored size is that of the picture before it is turned upright.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize shown = turned ? stored.transposed() : stored;
        if (shown.width() > bounds.width() || shown.height() > bounds.height()) {
            const QSize fitted = shown.scaled(bounds, Qt::KeepAspectRatio);
            reader.setScaledSize(turned ? fitted.transposed() : fitted);
        }
    }
    return reader.read();
}

QStringList albumNames(const QString& albumsFolder) {
    return sortedNames(albumsFolder, [](const fs::directory_entry& entry, std::error_code& error) {
        return entry.is_directory(error);
    });
}

QStringList albumFileNames(const QString& albumFolder) {
    return sortedNames(albumFolder, [](const fs::directory_entry& entry, std::error_code& error) {
        return entry.is_regular_file(error);
    });
}

bool BuildPlayList(const QString& dataFolder, SettingsStore& settings,
                   const FirstRunOptions& options) {
    const QString albumsFolder = dataFolder + QStringLiteral("/albums");
    try {
        TextList list;
        for (const QString& album : albumNames(albumsFolder)) {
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
