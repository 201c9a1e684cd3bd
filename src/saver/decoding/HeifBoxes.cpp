/*
 * Walks the box structure of a HEIF file held in memory to gather the items of its `meta` box,
 * then uses them to check the declared sizes of composed pictures and to find the HEVC NAL units
 * of a plain or gridded primary picture. BoxReader is the only bounded cursor. Every read goes
 * through number(), which clears ok() on any overrun, so callers read freely and test ok() once.
 * readHeifItems() must run first: heifCompositesWithin() and findHevcGrid() only read the
 * HeifItems it returns, whose offsets are absolute file positions that each get a fresh reader.
 */
#include "decoding/HeifBoxes.h"

#include <algorithm>

namespace vantrel {
namespace {

/// Reads big-endian numbers from a stretch of a file without ever reading past it.
class BoxReader {
public:
    // The end is clamped to the array's size, so a box claiming more bytes than the file has is
    // read only as far as the file goes.
    BoxReader(const QByteArray& bytes, qint64 begin, qint64 end)
        : m_bytes(bytes), m_at(begin), m_end(std::min<qint64>(end, bytes.size())) {}

    bool ok() const { return m_ok; }
    qint64 at() const { return m_at; }
    // Once a read has failed this is 0, so every later read fails too: failure is sticky.
    qint64 left() const { return m_ok ? m_end - m_at : 0; }

    // A size of 0 returns 0 without moving or failing, which iloc's zero-width fields rely on. For
    // example, bytes 01 02 read with size 2 give 0x0102 = 258.
    quint64 number(int size) {
        if (size < 0 || size > 8 || left() < size) {
            m_ok = false;
            return 0;
        }
        quint64 value = 0;
        for (int i = 0; i < size; ++i)
            value = value << 8 | quint8(m_bytes[qsizetype(m_at + i)]);
        m_at += size;
        return value;
    }
    // On failure the name is four NUL bytes, which matches no type compared against here.
    QByteArray type() {
        const quint64 value = number(4);
        QByteArray name(4, '\0');
        for (int i = 0; i < 4; ++i)
            name[i] = char((value >> (24 - 8 * i)) & 0xff);
        return name;
    }
    void skip(qint64 count) {
        if (count < 0 || left() < count)
            m_ok = false;
        else
            m_at += count;
    }

    /// The next box inside this stretch: its type, and where its contents begin and end.
    bool nextBox(QByteArray& boxType, qint64& contents, qint64& end) {
        // Fewer than 8 bytes left ends the walk without marking failure, so trailing padding stops
        // a loop quietly.
        if (left() < 8)
            return false;
        const qint64 start = m_at;
        quint64 size = number(4);
        boxType = type();
        // A size of 1 means a 64-bit size follows the type; 0 means the box runs to the end of the
        // stretch.
        if (size == 1)
            size = number(8);
        else if (size == 0)
            size = quint64(m_end - start);
        contents = m_at;
        // The size must cover the header just read (8 or 16 bytes) and stay inside the stretch.
        // For example, a declared size of 4 breaks the reader, so every loop over its siblings
        // stops.
        if (!m_ok || size < quint64(contents - start) || size > quint64(m_end - start)) {
            m_ok = false;
            return false;
        }
        end = start + qint64(size);
        // Jumps past the box, so the next call reads its next sibling.
        m_at = end;
        return true;
    }

private:
    // Held by reference: a reader must not outlive the array it reads.
    const QByteArray& m_bytes;
    qint64 m_at;
    qint64 m_end;
    bool m_ok = true;
};

/// The first extent of `location` as the plain decode takes it: its offset and length, both
/// zero when it does not lie within the file's `size` bytes.
std::pair<qint64, qint64> extentInFile(const HeifItems::Location& location, qint64 size) {
    // Compares the length against what is left after the offset rather than adding the two, so a
    // huge offset cannot wrap. With size 100, offset 90 and length 20, 20 > 10 gives {0, 0}.
    if (location.offset < quint64(size) && location.length <= quint64(size) - location.offset)
        return {qint64(location.offset), qint64(location.length)};
    return {0, 0};
}

/// The properties of item `id`, in the order it lists them; false when one of them is not
/// there.
bool itemProperties(const HeifItems& items, quint32 id,
                    std::vector<const HeifItems::Box*>& properties) {
    // An item with no `ipma` entry gets an empty list and succeeds with no properties. Index 0
    // means no property, and other indices count from 1.
    for (const int index : items.associated.value(id)) {
        if (index == 0)
            continue;
        if (index > int(items.properties.size()))
            return false;
        properties.push_back(&items.properties[size_t(index - 1)]);
    }
    return true;
}

/// The NAL units of the HEVC item `id`, when its data lies in one stretch of the file and its
/// properties are only those honoured here (its coding, size, bit depth, colours, and a turn
/// when `turnAllowed`, told in `quarters`).
bool hevcItemNals(const QByteArray& bytes, const HeifItems& items, quint32 id, bool turnAllowed,
                  HevcGrid::Nals& nals, int& quarters) {
    const HeifItems::Location location = items.locations.value(id);
    const auto [dataBegin, dataLength] = extentInFile(location, bytes.size());
    // Only data at a file offset, in exactly one extent, is taken. A length of 0 ("to the end")
    // gives dataLength 0 and is refused too.
    if (items.types.value(id) != "hvc1" || !items.locations.contains(id) || location.method != 0 ||
        location.extents != 1 || dataLength <= 0)
        return false;
    std::vector<const HeifItems::Box*> properties;
    if (!itemProperties(items, id, properties))
        return false;
    int lengthSize = 0;
    for (const HeifItems::Box* property : properties) {
        if (property->type == "hvcC") {
            BoxReader hvcC(bytes, property->contents, property->end);
            // Skips the first 21 bytes of the decoder configuration record. The 22nd holds the NAL
            // length size minus one in its low two bits, and the count of parameter-set arrays
            // follows.
            hvcC.skip(21);
            lengthSize = int(hvcC.number(1) & 3) + 1;
            const int arrays = int(hvcC.number(1));
            for (int a = 0; a < arrays && hvcC.ok(); ++a) {
                // Each array is one byte of type and flags, a 16-bit unit count, then units each
                // prefixed by a 16-bit length.
                hvcC.skip(1);
                const int units = int(hvcC.number(2));
                for (int u = 0; u < units && hvcC.ok(); ++u) {
                    const auto length = qint64(hvcC.number(2));
                    const qint64 at = hvcC.at();
                    hvcC.skip(length);
                    // The parameter sets go in before the picture's own units. A unit cut short is
                    // still pushed, but the ok() test below then refuses the item.
                    nals.emplace_back(at, length);
                }
            }
            if (!hvcC.ok())
                return false;
        } else if (property->type == "irot" && turnAllowed) {
            BoxReader irot(bytes, property->contents, property->end);
            // Only the low two bits are taken, so 0 to 3 quarter turns.
            quarters = int(irot.number(1) & 3);
            if (!irot.ok())
                return false;
        } else if (property->type != "ispe" && property->type != "pixi" &&
                   property->type != "colr") {
            // Any other property type, or a turn where none is allowed, refuses the item.
            return false;
        }
    }
    if (lengthSize == 0 || nals.empty())
        return false;
    BoxReader data(bytes, dataBegin, dataBegin + dataLength);
    // The item's data is a run of units, each prefixed by a big-endian length of lengthSize bytes.
    // A last unit cut short fails the whole item.
    while (data.ok() && data.left() > 0) {
        const auto length = qint64(data.number(lengthSize));
        const qint64 at = data.at();
        data.skip(length);
        nals.emplace_back(at, length);
    }
    return data.ok();
}

} // namespace

HeifItems readHeifItems(const QByteArray& bytes) {
    HeifItems items;
    BoxReader file(bytes, 0, bytes.size());
    QByteArray boxType;
    qint64 contents = 0, end = 0;
    qint64 metaBegin = -1, metaEnd = -1;
    while (file.nextBox(boxType, contents, end))
        if (boxType == "meta") {
            // `meta` is a full box: its version and flags come before its children.
            metaBegin = contents + 4; // after version and flags
            metaEnd = end;
            break;
        }
    // Without a `meta` box, `complete` stays false and findHevcGrid() refuses the file.
    if (metaBegin < 0)
        return items;
    items.complete = true;
    // The primary item's number first: the boxes come in any order.
    BoxReader find(bytes, metaBegin, metaEnd);
    // `pitm` is read in a pass of its own because the `iref` pass below keeps only references from
    // the primary item. When there are several `pitm` boxes, the last one wins.
    while (find.nextBox(boxType, contents, end))
        if (boxType == "pitm") {
            BoxReader pitm(bytes, contents, end);
            const int version = int(pitm.number(1));
            pitm.skip(3);
            items.primary = quint32(pitm.number(version == 0 ? 2 : 4));
            if (!pitm.ok())
                items.complete = false;
        }
    // A broken box leaves the rest to be read: what is whole still counts for the composed
    // pictures' sizes.
    BoxReader meta(bytes, metaBegin, metaEnd);
    while (meta.nextBox(boxType, contents, end)) {
        if (boxType == "idat") {
            items.idatBegin = contents;
            items.idatEnd = end;
        } else if (boxType == "iinf") {
            BoxReader iinf(bytes, contents, end);
            const int version = int(iinf.number(1));
            iinf.skip(3);
            // The entry count is skipped; the `infe` boxes are walked until nextBox() stops
            // instead.
            iinf.skip(version == 0 ? 2 : 4);
            qint64 infeBegin = 0, infeEnd = 0;
            QByteArray infeType;
            while (iinf.nextBox(infeType, infeBegin, infeEnd)) {
                BoxReader infe(bytes, infeBegin, infeEnd);
                const int infeVersion = int(infe.number(1));
                infe.skip(3);
                // Versions 0 and 1 carry no item type in this layout, so those items get no type.
                if (infeVersion < 2)
                    continue;
                const auto id = quint32(infe.number(infeVersion == 2 ? 2 : 4));
                // Skips the 16-bit protection index that sits before the four-character item type.
                infe.skip(2);
                const QByteArray itemType = infe.type();
                if (infe.ok())
                    items.types.insert(id, itemType);
            }
        } else if (boxType == "iloc") {
            BoxReader iloc(bytes, contents, end);
            const int version = int(iloc.number(1));
            iloc.skip(3);
            // Four nibbles give the byte widths of offset, length, base offset and, in versions 1
            // and 2, extent index. For example, 0x4400 means 4, 4, 0, 0.
            const int sizes = int(iloc.number(2));
            const int offsetSize = sizes >> 12, lengthSize = (sizes >> 8) & 15,
                      baseSize = (sizes >> 4) & 15,
                      indexSize = version == 1 || version == 2 ? sizes & 15 : 0;
            const quint64 count = iloc.number(version < 2 ? 2 : 4);
            for (quint64 i = 0; i < count && iloc.ok(); ++i) {
                const auto id = quint32(iloc.number(version < 2 ? 2 : 4));
                HeifItems::Location location;
                if (version == 1 || version == 2)
                    location.method = int(iloc.number(2) & 15);
                iloc.skip(2); // data reference
                const quint64 base = iloc.number(baseSize);
                location.extents = iloc.number(2);
                // Extents whose fields take no bytes: only the first says anything, and a
                // hostile file may list thousands of them for each of thousands of items.
                const quint64 read = indexSize + offsetSize + lengthSize == 0
                                         ? std::min<quint64>(location.extents, 1)
                                         : location.extents;
                for (quint64 e = 0; e < read && iloc.ok(); ++e) {
                    iloc.skip(indexSize);
                    const quint64 offset = iloc.number(offsetSize);
                    const quint64 length = iloc.number(lengthSize);
                    // Every extent is read to move the cursor, but only the first is kept.
                    if (e == 0) {
                        location.offset = base + offset;
                        location.length = length;
                    }
                }
                // An entry cut short is not stored, and the loop stops at it.
                if (iloc.ok())
                    items.locations.insert(id, location);
            }
            if (!iloc.ok())
                items.complete = false;
        } else if (boxType == "iref") {
            BoxReader iref(bytes, contents, end);
            const int version = int(iref.number(1));
            iref.skip(3);
            qint64 reference = 0, referenceEnd = 0;
            QByteArray referenceType;
            while (iref.nextBox(referenceType, reference, referenceEnd)) {
                BoxReader from(bytes, reference, referenceEnd);
                // Version 0 uses 16-bit item ids; later versions use 32-bit ones.
                const auto id = quint32(from.number(version == 0 ? 2 : 4));
                const int count = int(from.number(2));
                for (int i = 0; i < count && from.ok(); ++i) {
                    const auto to = quint32(from.number(version == 0 ? 2 : 4));
                    // Only `dimg` references from the primary item are kept, in the order listed.
                    // findHevcGrid() takes that order as row by row. A second `dimg` box from the
                    // primary appends more ids, which then fail its count check.
                    if (referenceType == "dimg" && id == items.primary && from.ok())
                        items.tileIds.push_back(to);
                }
            }
        } else if (boxType == "iprp") {
            BoxReader iprp(bytes, contents, end);
            qint64 inner = 0, innerEnd = 0;
            // Reuses `boxType`; the outer loop sets it afresh on its next nextBox() call.
            while (iprp.nextBox(boxType, inner, innerEnd)) {
                if (boxType == "ipco") {
                    BoxReader ipco(bytes, inner, innerEnd);
                    qint64 property = 0, propertyEnd = 0;
                    // Kept in file order, so the n-th property here is what an `ipma` index n
                    // refers to.
                    while (ipco.nextBox(boxType, property, propertyEnd))
                        items.properties.push_back({boxType, property, propertyEnd});
                } else if (boxType == "ipma") {
                    BoxReader ipma(bytes, inner, innerEnd);
                    const int version = int(ipma.number(1));
                    // Flag bit 0 selects 2-byte links with 15-bit indices instead of 1-byte links
                    // with 7-bit ones. The top bit, the essential flag, is masked off, so a 1-byte
                    // link 0x83 gives index 3.
                    const int flags = int(ipma.number(3));
                    const quint64 count = ipma.number(4);
                    for (quint64 i = 0; i < count && ipma.ok(); ++i) {
                        const auto id = quint32(ipma.number(version < 1 ? 2 : 4));
                        const int links = int(ipma.number(1));
                        // operator[] creates the entry, and a repeated item id appends to its
                        // earlier list.
                        std::vector<int>& indices = items.associated[id];
                        for (int l = 0; l < links && ipma.ok(); ++l) {
                            const auto link = int(ipma.number((flags & 1) ? 2 : 1));
                            indices.push_back(link & ((flags & 1) ? 0x7fff : 0x7f));
                        }
                    }
                    if (!ipma.ok())
                        items.complete = false;
                }
            }
        }
    }
    return items;
}

bool heifCompositesWithin(const QByteArray& bytes, const HeifItems& items, DeclaredSizeFits fits) {
    for (auto item = items.types.cbegin(); item != items.types.cend(); ++item) {
        const bool grid = item.value() == "grid", overlay = item.value() == "iovl";
        if ((!grid && !overlay) || !items.locations.contains(item.key()))
            continue;
        const HeifItems::Location location = items.locations.value(item.key());
        qint64 begin = 0, limit = bytes.size();
        // Method 1 places the descriptor inside `idat`, with the offset counted from its start.
        // Items using any other method are skipped.
        if (location.method == 1) {
            if (items.idatBegin < 0)
                continue;
            begin = items.idatBegin;
            limit = items.idatEnd;
        } else if (location.method != 0) {
            continue;
        }
        if (location.offset > quint64(limit - begin))
            continue;
        // A length of 0, or one reaching past the region, leaves the region's own end as the
        // limit.
        if (location.length > 0 && location.length < quint64(limit - begin) - location.offset)
            limit = begin + qint64(location.offset + location.length);
        // Layout: version, flags, then either rows-1 and columns-1 (a grid) or four 16-bit canvas
        // values (an overlay), then width and height. These are 32-bit when flag bit 0 is set,
        // else 16-bit.
        BoxReader descriptor(bytes, begin + qint64(location.offset), limit);
        descriptor.skip(1); // version
        const int flags = int(descriptor.number(1));
        const int fieldSize = (flags & 1) ? 4 : 2;
        if (grid)
            descriptor.skip(2); // rows and columns
        else
            descriptor.skip(8); // the canvas colour, four 16-bit values
        const quint64 width = descriptor.number(fieldSize);
        const quint64 height = descriptor.number(fieldSize);
        // A descriptor cut short is not held against the file; only a readable size that does not
        // fit refuses it.
        if (descriptor.ok() && !fits(qint64(width), qint64(height)))
            return false;
    }
    return true;
}

bool findHevcGrid(const QByteArray& bytes, const HeifItems& items, DeclaredSizeFits fits,
                  HevcGrid& grid) {
    if (!items.complete)
        return false;
    const QByteArray type = items.types.value(items.primary);
    // A single picture may be turned; rows and columns stay 1 and `size` stays empty.
    if (type == "hvc1") {
        grid.tiles.resize(1);
        return hevcItemNals(bytes, items, items.primary, true, grid.tiles[0], grid.quarters);
    }
    if (type != "grid" || !items.locations.contains(items.primary))
        return false;
    // The grid's own properties: its size, depth, colours and a turn, nothing else.
    std::vector<const HeifItems::Box*> properties;
    if (!itemProperties(items, items.primary, properties))
        return false;
    for (const HeifItems::Box* property : properties) {
        if (property->type == "irot") {
            BoxReader irot(bytes, property->contents, property->end);
            grid.quarters = int(irot.number(1) & 3);
        } else if (property->type != "ispe" && property->type != "pixi" &&
                   property->type != "colr") {
            return false;
        }
    }
    const HeifItems::Location location = items.locations.value(items.primary);
    const auto [offset, length] = extentInFile(location, bytes.size());
    qint64 begin = offset;
    // For data in `idat`, the extent's offset is counted from the start of `idat`.
    if (location.method == 1 && items.idatBegin >= 0)
        begin = items.idatBegin + offset;
    else if (location.method != 0)
        return false;
    // The reader's end is clamped to the file, so a descriptor past the end fails the reads below.
    BoxReader descriptor(bytes, begin, begin + length);
    descriptor.skip(1); // version
    const int fieldSize = (descriptor.number(1) & 1) ? 4 : 2;
    // Both counts are stored minus one. For example, bytes 1 and 2 make 2 rows and 3 columns,
    // which need exactly 6 `dimg` tiles.
    grid.rows = int(descriptor.number(1)) + 1;
    grid.columns = int(descriptor.number(1)) + 1;
    const auto width = qint64(descriptor.number(fieldSize));
    const auto height = qint64(descriptor.number(fieldSize));
    if (!descriptor.ok() || !fits(width, height) ||
        items.tileIds.size() != size_t(grid.rows) * size_t(grid.columns))
        return false;
    grid.size = QSize(int(width), int(height));
    grid.tiles.resize(items.tileIds.size());
    int unused = 0;
    // Tiles may not be turned: a tile carrying `irot` falls through to the refusal of unknown
    // properties, so `unused` never changes.
    for (size_t i = 0; i < items.tileIds.size(); ++i)
        if (!hevcItemNals(bytes, items, items.tileIds[i], false, grid.tiles[i], unused))
            return false;
    return true;
}

} // namespace vantrel
