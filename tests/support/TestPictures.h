#pragma once

// Small pictures and picture files that the display tests make for themselves.

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>

namespace vantrel::testing {

inline QImage solid(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

/// A picture with one marked quarter (top left), to see where turning and mirroring put it.
inline QImage markedQuarter(QSize size, QColor mark, QColor rest) {
    QImage image = solid(size, rest);
    QPainter(&image).fillRect(0, 0, size.width() / 2, size.height() / 2, mark);
    return image;
}

inline bool writeImage(const QImage& image, const QString& path, const char* format) {
    QImageWriter writer(path, format);
    writer.setQuality(95);
    return writer.write(image);
}

inline QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/// Whether two colours are the same within lossy-compression noise.
inline bool near(QRgb a, QColor b, int tolerance = 24) {
    return std::abs(qRed(a) - b.red()) <= tolerance &&
           std::abs(qGreen(a) - b.green()) <= tolerance &&
           std::abs(qBlue(a) - b.blue()) <= tolerance;
}

/// Puts an EXIF block with one orientation tag right after the JPEG's start marker.
inline QByteArray withOrientation(const QByteArray& jpeg, int orientation) {
    QByteArray tiff = QByteArray::fromHex("4d4d002a00000008"
                                          "0001"
                                          "011200030000000100");
    tiff += static_cast<char>(orientation);
    tiff += QByteArray::fromHex("000000000000");
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray length(2, '\0');
    qToBigEndian<quint16>(static_cast<quint16>(payload.size() + 2), length.data());
    return jpeg.left(2) + QByteArray::fromHex("ffe1") + length + payload + jpeg.mid(2);
}

/// A picture with smooth gradients, hard edges and fine texture at an odd size, so that both the
/// colours and the way rows are averaged down show; when `alpha`, its middle third is half and
/// its right third fully transparent.
inline QImage textured(QSize size, bool alpha = false) {
    QImage image(size, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int checker = ((x / 7 + y / 5) % 2) != 0 ? 200 : 40;
            const int a = !alpha                     ? 255
                          : x < size.width() / 3     ? 255
                          : x < 2 * size.width() / 3 ? 128
                                                     : 0;
            row[x] = qRgba(x * 255 / size.width(), y * 255 / size.height(), checker, a);
        }
    }
    return image;
}

/// How far apart two pictures of one size are: the mean and the largest difference of a
/// channel (premultiplied).
struct ChannelDifference {
    double mean = 0;
    int largest = 0;
};
inline ChannelDifference channelDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ChannelDifference result;
    qint64 sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            for (const int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q),
                                qAlpha(p) - qAlpha(q)}) {
                sum += std::abs(d);
                result.largest = std::max(result.largest, std::abs(d));
            }
        }
    result.mean = double(sum) / (4.0 * x.width() * x.height());
    return result;
}

/// Runs one of the formats' tools (an encoder, a reference decoder); warns with its words, or
/// that it is missing, when it fails.
inline bool runTool(const QString& program, const QStringList& arguments) {
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        qWarning("%s is missing: scripts/setup.sh installs it", qPrintable(program));
        return false;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120'000) || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAll().constData());
        return false;
    }
    return true;
}

} // namespace vantrel::testing
