#pragma once

// Small picture files whose headers declare a picture far larger than the data they hold: what a
// broken camera, a truncated copy or a hostile file looks like to a decoder. The tests and the
// memory benchmark make them alike.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QSize>
#include <QStringList>
#include <QtEndian>

namespace vantrel::testing {

inline quint32 pngCrc32(const QByteArray& bytes) {
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= static_cast<quint8>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline QByteArray pngChunk(const char* type, const QByteArray& data) {
    const QByteArray body = QByteArray(type) + data;
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(data.size()), chunk.data());
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(pngCrc32(body), crc.data());
    return chunk + body + crc;
}

/// A PNG whose header declares `width` x `height` RGBA pixels, with hardly any data.
inline QByteArray hugePngHeader(quint32 width, quint32 height) {
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 6; // RGBA
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
           pngChunk("IDAT", QByteArray::fromHex("789c030000000001")) + pngChunk("IEND", {});
}

inline QByteArray encoded(const QImage& image, const char* format, bool progressive = false) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(90);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

inline QImage smallGradient() {
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 4, 128));
    return image;
}

/// A JPEG of 64 x 64 pixels whose frame header says `declared`.
inline QByteArray hugeJpeg(QSize declared, bool progressive) {
    QByteArray bytes = encoded(smallGradient(), "jpeg", progressive);
    for (qsizetype i = 2; i + 9 < bytes.size();) {
        const auto marker = static_cast<quint8>(bytes[i + 1]);
        const int length = qFromBigEndian<quint16>(bytes.constData() + i + 2);
        if (marker == 0xc0 || marker == 0xc2) {
            qToBigEndian<quint16>(static_cast<quint16>(declared.height()), bytes.data() + i + 5);
            qToBigEndian<quint16>(static_cast<quint16>(declared.width()), bytes.data() + i + 7);
            break;
        }
        i += 2 + length;
    }
    return bytes;
}

/// An uncompressed little-endian TIFF with one strip of 64 x 64 pixels whose tags say `declared`.
inline QByteArray hugeTiff(QSize declared) {
    struct Entry {
        quint16 tag, type;
        quint32 count, value;
    };
    const quint32 dataOffset = 8 + 2 + 10 * 12 + 4 + 8;
    const Entry entries[] = {
        {256, 4, 1, static_cast<quint32>(declared.width())},
        {257, 4, 1, static_cast<quint32>(declared.height())},
        {258, 3, 1, 8},          // bits per sample
        {259, 3, 1, 1},          // no compression
        {262, 3, 1, 1},          // black is zero
        {273, 4, 1, dataOffset}, // strip offset
        {277, 3, 1, 1},          // samples per pixel
        {278, 4, 1, 64},         // rows per strip
        {279, 4, 1, 64 * 64},    // strip byte count
        {284, 3, 1, 1},          // planar configuration
    };
    QByteArray bytes("II*\0", 4);
    const auto put32 = [&bytes](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        bytes.append(b, 4);
    };
    const auto put16 = [&bytes](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        bytes.append(b, 2);
    };
    put32(8);
    put16(10);
    for (const Entry& e : entries) {
        put16(e.tag);
        put16(e.type);
        put32(e.count);
        if (e.type == 3) {
            put16(static_cast<quint16>(e.value));
            put16(0);
        } else {
            put32(e.value);
        }
    }
    put32(0);
    bytes.append(8, '\0'); // padding up to the strip
    bytes.append(64 * 64, char(0x80));
    return bytes;
}

/// A WebP of 64 x 64 pixels whose header says `declared` (the format holds at most 16383 on a
/// side).
inline QByteArray hugeWebp(QSize declared) {
    QByteArray bytes = encoded(smallGradient(), "webp");
    const auto w = static_cast<quint32>(qMin(declared.width(), 16383));
    const auto h = static_cast<quint32>(qMin(declared.height(), 16383));
    if (const qsizetype lossy = bytes.indexOf("VP8 "); lossy >= 0) {
        // After the chunk header, a frame tag of 3 bytes and a start code of 3, then 14 bits
        // each of width and height.
        qToLittleEndian(static_cast<quint16>(w), bytes.data() + lossy + 14);
        qToLittleEndian(static_cast<quint16>(h), bytes.data() + lossy + 16);
    } else if (const qsizetype lossless = bytes.indexOf("VP8L"); lossless >= 0) {
        // A signature byte, then 14 bits of width - 1 and 14 of height - 1.
        const qsizetype at = lossless + 9;
        quint32 bits = qFromLittleEndian<quint32>(bytes.constData() + at);
        bits = (bits & ~0x0fffffffu) | (w - 1) | ((h - 1) << 14);
        qToLittleEndian(bits, bytes.data() + at);
    }
    return bytes;
}

/// A GIF whose screen and one picture say `declared`, with the data of a single pixel.
inline QByteArray hugeGif(QSize declared) {
    QByteArray bytes("GIF89a");
    const auto put16 = [&bytes](int v) {
        bytes.append(static_cast<char>(v & 0xff));
        bytes.append(static_cast<char>((v >> 8) & 0xff));
    };
    put16(declared.width());
    put16(declared.height());
    bytes.append(QByteArray::fromHex("800000"));       // two-colour table, background 0
    bytes.append(QByteArray::fromHex("000000ffffff")); // black, white
    bytes.append(',');
    put16(0);
    put16(0);
    put16(declared.width());
    put16(declared.height());
    bytes.append('\0');
    bytes.append(QByteArray::fromHex("02024401003b")); // code size 2: clear, 0, end; trailer
    return bytes;
}

/// A bare JPEG XL codestream that declares `declared` and holds nothing else.
inline QByteArray hugeJxl(QSize declared) {
    QByteArray bits; // least significant bit first, as the format packs them
    const auto put = [&bits](quint32 value, int count) {
        for (int i = 0; i < count; ++i)
            bits.append(static_cast<char>((value >> i) & 1));
    };
    put(0, 1); // not a small size
    put(3, 2); // height in 30 bits
    put(static_cast<quint32>(declared.height() - 1), 30);
    put(0, 3); // the width on its own
    put(3, 2); // in 30 bits
    put(static_cast<quint32>(declared.width() - 1), 30);
    put(1, 1); // all metadata default
    QByteArray bytes("\xff\x0a", 2);
    for (qsizetype i = 0; i < bits.size(); i += 8) {
        quint8 byte = 0;
        for (int b = 0; b < 8 && i + b < bits.size(); ++b)
            byte = static_cast<quint8>(byte | static_cast<quint8>(bits[i + b]) << b);
        bytes.append(static_cast<char>(byte));
    }
    return bytes + QByteArray(64, '\0');
}

/// A BMP of 8 bits a pixel, run-length encoded, whose header declares `size` and whose data
/// ends the picture at once: a few bytes that a reader must hold as a whole picture.
inline QByteArray hugeRleBmp(QSize size) {
    QByteArray info(40, '\0');
    qToLittleEndian<quint32>(40, info.data());
    qToLittleEndian<qint32>(size.width(), info.data() + 4);
    qToLittleEndian<qint32>(size.height(), info.data() + 8);
    qToLittleEndian<quint16>(1, info.data() + 12); // planes
    qToLittleEndian<quint16>(8, info.data() + 14); // bits a pixel
    qToLittleEndian<quint32>(1, info.data() + 16); // run-length, 8 bits
    qToLittleEndian<quint32>(2, info.data() + 32); // colours
    const QByteArray palette = QByteArray::fromHex("0000ff00ffffff00");
    const QByteArray data = QByteArray::fromHex("0001"); // the end of the picture
    QByteArray header(14, '\0');
    header[0] = 'B';
    header[1] = 'M';
    const auto offset = quint32(14 + info.size() + palette.size());
    qToLittleEndian<quint32>(offset + quint32(data.size()), header.data() + 2);
    qToLittleEndian<quint32>(offset, header.data() + 10);
    return header + info + palette + data;
}

/// The kinds of file above, by the name the tests and the benchmark give them.
inline const QStringList& hugeKinds() {
    static const QStringList kinds{
        QStringLiteral("baseline.jpg"),  QStringLiteral("progressive.jpg"),
        QStringLiteral("declared.png"),  QStringLiteral("declared.tif"),
        QStringLiteral("declared.webp"), QStringLiteral("declared.gif"),
        QStringLiteral("declared.jxl")};
    return kinds;
}

inline QByteArray hugeDeclared(const QString& kind, QSize declared) {
    if (kind == QLatin1String("baseline.jpg"))
        return hugeJpeg(declared, false);
    if (kind == QLatin1String("progressive.jpg"))
        return hugeJpeg(declared, true);
    if (kind == QLatin1String("declared.png"))
        return hugePngHeader(static_cast<quint32>(declared.width()),
                             static_cast<quint32>(declared.height()));
    if (kind == QLatin1String("declared.tif"))
        return hugeTiff(declared);
    if (kind == QLatin1String("declared.webp"))
        return hugeWebp(declared);
    if (kind == QLatin1String("declared.jxl"))
        return hugeJxl(declared);
    return hugeGif(declared);
}

} // namespace vantrel::testing
