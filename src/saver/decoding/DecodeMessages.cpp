/*
 * Turns the saver's requests and the helper's replies into bytes and back, and judges a reply
 * before the saver may use it. Each message opens with its own magic number, so a request is never
 * read as a reply. decodeReply keeps a reply only when it names the request's id and its pixels
 * fit what the request allowed; isReady reads the same layout and looks only for id 0.
 */
#include "decoding/DecodeMessages.h"

#include "decoding/DecodedPicture.h"
#include "decoding/LoadResult.h"
#include "platform/FileNames.h"
#include "platform/MessageCoding.h"

#include <algorithm>

namespace vantrel {

namespace {

constexpr quint32 kRequestMagic = 0x56445251; // "VDRQ"
constexpr quint32 kReplyMagic = 0x56445250;   // "VDRP"

// Only these two formats pass, both four bytes a pixel, which the packed-row check in believable()
// relies on.
bool takenFormat(QImage::Format format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

/// The widest or tallest picture taken whole: more than any camera makes, and small enough
/// that no row alone comes near the budget.
constexpr int kMaxSide = 65535;

// An empty bound asks for the whole picture, so each side is only held to kMaxSide; otherwise both
// sides must fit, e.g. 1920x1080 passes a 1920x1200 bound and 1921 wide fails.
bool fitsBound(QSize size, QSize bound) {
    if (bound.isEmpty()) {
        return size.width() <= kMaxSide && size.height() <= kMaxSide;
    }
    return size.width() <= bound.width() && size.height() <= bound.height();
}

/// Whether the reply's picture, if any, is one the saver can take as it says.
bool believable(const DecodeReply& reply, QSize bound) {
    // A reply without pixels is only believable as a failure: an Ok with nothing sent is refused.
    if (reply.size.isEmpty()) {
        return reply.loadResult != loadresult::Ok;
    }
    // Rows must be packed (width 1000 needs bytesPerLine 4000), and the pixels must fit the memory
    // file the request came with.
    return reply.loadResult == loadresult::Ok && takenFormat(reply.format) &&
           reply.bytesPerLine == qint64(reply.size.width()) * 4 && fitsBound(reply.size, bound) &&
           reply.pixelBytes() <= pixelBytesFor(bound);
}

} // namespace

QByteArray encodeRequest(const DecodeRequest& request) {
    return platform::encodedMessage([&](QDataStream& out) {
        out << kRequestMagic << request.id << platform::fileNameBytes(request.path)
            << qint32(request.bound.width()) << qint32(request.bound.height()) << request.withDate;
    });
}

std::optional<DecodeRequest> decodeRequest(const QByteArray& bytes) {
    return platform::decodedMessage(bytes, [](QDataStream& in) -> std::optional<DecodeRequest> {
        quint32 magic = 0;
        quint64 id = 0;
        QByteArray path;
        qint32 width = 0;
        qint32 height = 0;
        bool withDate = true;
        in >> magic >> id >> path >> width >> height >> withDate;
        if (magic != kRequestMagic) {
            return std::nullopt;
        }
        return DecodeRequest{id, platform::fileNameFromBytes(path), QSize(width, height), withDate};
    });
}

// For a 1920x1080 bound: 1920*1080*4 = 8,294,400 bytes, under the budget; an empty bound gets the
// whole budget. The product is taken in qint64 so that large bounds cannot overflow int.
qint64 pixelBytesFor(QSize bound) {
    return bound.isEmpty()
               ? kDecodeBudgetBytes
               : std::min(kDecodeBudgetBytes, qint64(bound.width()) * bound.height() * 4);
}

QByteArray encodeReply(const DecodeReply& reply) {
    return platform::encodedMessage([&](QDataStream& out) {
        out << kReplyMagic << reply.id << reply.loadResult << reply.reduced
            << qint32(reply.fullSize.width()) << qint32(reply.fullSize.height())
            << qint32(reply.size.width()) << qint32(reply.size.height()) << reply.bytesPerLine
            << qint32(reply.format) << reply.taken;
    });
}

namespace {

std::optional<DecodeReply> readReply(const QByteArray& bytes) {
    return platform::decodedMessage(bytes, [](QDataStream& in) -> std::optional<DecodeReply> {
        quint32 magic = 0;
        DecodeReply reply;
        qint32 fullWidth = 0, fullHeight = 0, width = 0, height = 0, format = 0;
        in >> magic >> reply.id >> reply.loadResult >> reply.reduced >> fullWidth >> fullHeight >>
            width >> height >> reply.bytesPerLine >> format >> reply.taken;
        reply.fullSize = QSize(fullWidth, fullHeight);
        reply.size = QSize(width, height);
        reply.format = static_cast<QImage::Format>(format);
        // The magic is checked only after every field is read.
        if (magic != kReplyMagic) {
            return std::nullopt;
        }
        return reply;
    });
}

} // namespace

std::optional<DecodeReply> decodeReply(const QByteArray& bytes, const DecodeRequest& request) {
    std::optional<DecodeReply> reply = readReply(bytes);
    if (!reply || reply->id != request.id || !believable(*reply, request.bound)) {
        return std::nullopt;
    }
    return reply;
}

bool isReady(const QByteArray& bytes) {
    const std::optional<DecodeReply> reply = readReply(bytes);
    // Requests count up from 1, so id 0 is never an answer to a picture.
    return reply && reply->id == 0;
}

} // namespace vantrel
