#pragma once

#include <QString>

namespace vantrel {

/// What adding a folder as an album came to: the album's name in the albums folder, or why
/// there is none.
struct AlbumLink {
    QString album;
    QString error;
};

/// Makes a folder of the user's photos an album without copying a file: a symbolic link to it
/// in `albumsFolder`, named after the folder ("Name (2)" and on when the name is taken). A
/// folder that already is an album, directly or through a link, gives that album's name and
/// no new link. The albums folder is made when it is missing.
AlbumLink addAlbumLink(const QString& albumsFolder, const QString& folder);

} // namespace vantrel
