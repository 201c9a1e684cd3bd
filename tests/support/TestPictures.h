#pragma once

// Small pictures and picture files that the display tests make for themselves.

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QString>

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

} // namespace vantrel::testing
