#pragma once

#include <QByteArray>
#include <QHash>
#include <QSize>
#include <utility>
#include <vector>

namespace vantrel {

/// The items of a HEIF file's `meta` box, as far as they could be read: what the plain decode
/// of HEVC pictures and the check of composed pictures' sizes both look at.
struct HeifItems {
    /// Where an item's data lies, as the file tells it: only the first extent is kept.
    struct Location {
        int method = 0;      // 0: at an offset in the file, 1: in the `idat` box
        quint64 extents = 0; // how many the item's data is split into
        quint64 offset = 0;  // of the first extent, its base included
        quint64 length = 0;  // of the first extent; 0 for "to the end"
    };
    /// A property of `ipco`: its type and where its contents lie in the file.
    struct Box {
        QByteArray type;
        qint64 contents = 0, end = 0;
    };
    bool complete = false; // a `meta` box was found and every box read here was read whole
    quint32 primary = 0;
    QHash<quint32, QByteArray> types;
    QHash<quint32, Location> locations;          // only the entries read whole
    QHash<quint32, std::vector<int>> associated; // property indices, from 1
    std::vector<Box> properties;
    std::vector<quint32> tileIds; // what the primary item is derived from ("dimg")
    qint64 idatBegin = -1, idatEnd = -1;
};

/// Reads the items of the HEIF file `bytes`; never reads past them, whatever they hold. What a
/// broken box holds is left out, and `complete` tells that something was.
HeifItems readHeifItems(const QByteArray& bytes);

/// Whether a picture that a file declares `width` x `height` may be decoded.
using DeclaredSizeFits = bool (*)(qint64 width, qint64 height);

/// Whether every grid and overlay among `items` of the file `bytes` declares, in the descriptor
/// in its data, an output size that `fits`. Descriptors that cannot be read are let through.
bool heifCompositesWithin(const QByteArray& bytes, const HeifItems& items, DeclaredSizeFits fits);

/// The coded streams of a HEIF file's primary picture when it is a plain HEVC picture or a grid
/// of them: where each tile's NAL units lie in the file (its parameter sets first), how the
/// tiles are laid out, and the quarters the picture is turned.
struct HevcGrid {
    using Nals = std::vector<std::pair<qint64, qint64>>; // offset and length of each NAL unit
    std::vector<Nals> tiles;                             // row by row
    int rows = 1;
    int columns = 1;
    QSize size;       // of the grid's picture before turning; empty for a single picture
    int quarters = 0; // anti-clockwise, by its irot
};

/// The primary picture of the HEIF file `bytes` (its `items`, read whole) when it is a plain
/// HEVC picture, or a grid of them whose size `fits`; false for anything else (overlays,
/// mirroring, cropping, alpha, ...), which is left to libheif.
bool findHevcGrid(const QByteArray& bytes, const HeifItems& items, DeclaredSizeFits fits,
                  HevcGrid& grid);

} // namespace vantrel
