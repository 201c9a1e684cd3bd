#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

namespace vantrel {

/// What the saver asks a decoding helper: one file, to fit a size (none: whole).
struct DecodeRequest {
    QString path;
    QSize bound;
};

/// What the helper answers; the picture's pixels come beside it in a sealed memory file.
struct DecodeReply {
    qint16 loadResult = 0;
    bool reduced = false;
    QSize fullSize;
    QSize size; ///< of the pixels sent; empty when none come
    qint32 bytesPerLine = 0;
    QImage::Format format = QImage::Format_Invalid;
    QDateTime taken; ///< as the picture's own `taken`, in local time

    qint64 pixelBytes() const { return qint64(bytesPerLine) * size.height(); }
};

QByteArray encodeRequest(const DecodeRequest& request);
/// Nothing for bytes that are not a request (a file name keeps its exact bytes).
std::optional<DecodeRequest> decodeRequest(const QByteArray& bytes);

QByteArray encodeReply(const DecodeReply& reply);
/// Nothing for bytes that are not a reply, or one whose picture could not be a picture: a
/// format the views do not take, rows too short for their width, or more than a decode may hold.
std::optional<DecodeReply> decodeReply(const QByteArray& bytes);

} // namespace vantrel
