#include "dialog/AlbumLinks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vantrel {

namespace {

/// An entry of the albums folder whose name is taken: a link that leads nowhere too.
bool taken(const QString& path) {
    const QFileInfo entry(path);
    return entry.exists() || entry.isSymLink();
}

/// The album among `albumsFolder`'s entries that already shows `canonical`, if any.
QString albumShowing(const QString& albumsFolder, const QString& canonical) {
    const QFileInfoList entries =
        QDir(albumsFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        if (entry.canonicalFilePath() == canonical) {
            return entry.fileName();
        }
    }
    return {};
}

QString freeName(const QString& albumsFolder, const QString& wanted) {
    QString name = wanted;
    for (int n = 2; taken(albumsFolder + u'/' + name); ++n) {
        name = QStringLiteral("%1 (%2)").arg(wanted).arg(n);
    }
    return name;
}

} // namespace

AlbumLink addAlbumLink(const QString& albumsFolder, const QString& folder) {
    const QFileInfo target(folder);
    if (!target.isDir()) {
        return {{}, QStringLiteral("it is not a folder.")};
    }
    if (!QDir().mkpath(albumsFolder)) {
        return {{}, QStringLiteral("the albums folder %1 cannot be made.").arg(albumsFolder)};
    }
    const QString canonical = target.canonicalFilePath();
    const QString albums = QFileInfo(albumsFolder).canonicalFilePath();
    // A link to the albums folder or above it would lead round in a circle.
    if (canonical == albums || albums.startsWith(canonical + u'/') || canonical == u'/') {
        return {{}, QStringLiteral("it holds the albums folder itself.")};
    }
    if (const QString album = albumShowing(albumsFolder, canonical); !album.isEmpty()) {
        return {album, {}};
    }
    const QString path = QDir::cleanPath(target.absoluteFilePath());
    QString wanted = QFileInfo(path).fileName();
    while (wanted.startsWith(u'.')) {
        wanted.remove(0, 1); // a hidden album would not be listed
    }
    const QString name =
        freeName(albumsFolder, wanted.isEmpty() ? QStringLiteral("Album") : wanted);
    if (!QFile::link(path, albumsFolder + u'/' + name)) {
        return {{}, QStringLiteral("no link to it can be made in %1.").arg(albumsFolder)};
    }
    return {name, {}};
}

} // namespace vantrel
