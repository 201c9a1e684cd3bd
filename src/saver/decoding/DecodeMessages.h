#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>

namespace vantrel {

/// What the saver asks a decoding helper: one file, to fit a size (none: whole). The file comes
/// with it already open, and a memory file for the pixels after it; the name only tells the
/// file's kind where its content does not.
struct DecodeRequest {
    quint64 id = 0; ///< counts up from 1; the reply names it
    QString path;
    QSize bound;
    bool withDate = true; ///< whether the photo's date is read too
};

/// What the helper answers: the picture's facts, its pixels written into the memory file that
/// came with the request, rows without padding, and that file sealed. A reply with id 0 is the
/// helper's word that it is ready.
struct DecodeReply {
    quint64 id = 0;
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

/// The most bytes the pixels of a picture decoded to fit `bound` can take: the memory file a
/// request comes with is this long.
qint64 pixelBytesFor(QSize bound);

QByteArray encodeReply(const DecodeReply& reply);
/// The reply to `request` in `bytes`; nothing for bytes that are not one: another request's,
/// a picture with no pixels or pixels with a failure, a format the views do not take, rows
/// other than packed, larger than the bound asked for, or more than a decode may hold.
std::optional<DecodeReply> decodeReply(const QByteArray& bytes, const DecodeRequest& request);
/// The helper's word that it is ready.
bool isReady(const QByteArray& bytes);

} // namespace vantrel
