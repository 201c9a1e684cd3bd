#include "decoding/DecodeMessages.h"

#include "decoding/PictureDecoder.h"
#include "platform/FileNames.h"

#include <QDataStream>
#include <QIODevice>

namespace vantrel {

namespace {

constexpr quint32 kRequestMagic = 0x56445251; // "VDRQ"
constexpr quint32 kReplyMagic = 0x56445250;   // "VDRP"

template <class Write> QByteArray written(Write write) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    write(out);
    return bytes;
}

template <class Read> auto readFrom(const QByteArray& bytes, Read read) {
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    auto value = read(in);
    return in.status() == QDataStream::Ok && in.atEnd() ? value : decltype(value){};
}

bool takenFormat(QImage::Format format) {
    return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

QByteArray encodeRequest(const DecodeRequest& request) {
    return written([&](QDataStream& out) {
        out << kRequestMagic << platform::fileNameBytes(request.path)
            << qint32(request.bound.width()) << qint32(request.bound.height());
    });
}

std::optional<DecodeRequest> decodeRequest(const QByteArray& bytes) {
    return readFrom(bytes, [](QDataStream& in) -> std::optional<DecodeRequest> {
        quint32 magic = 0;
        QByteArray path;
        qint32 width = 0;
        qint32 height = 0;
        in >> magic >> path >> width >> height;
        if (magic != kRequestMagic) {
            return std::nullopt;
        }
        return DecodeRequest{platform::fileNameFromBytes(path), QSize(width, height)};
    });
}

QByteArray encodeReply(const DecodeReply& reply) {
    return written([&](QDataStream& out) {
        out << kReplyMagic << reply.loadResult << reply.reduced << qint32(reply.fullSize.width())
            << qint32(reply.fullSize.height()) << qint32(reply.size.width())
            << qint32(reply.size.height()) << reply.bytesPerLine << qint32(reply.format)
            << reply.taken;
    });
}

std::optional<DecodeReply> decodeReply(const QByteArray& bytes) {
    return readFrom(bytes, [](QDataStream& in) -> std::optional<DecodeReply> {
        quint32 magic = 0;
        DecodeReply reply;
        qint32 fullWidth = 0, fullHeight = 0, width = 0, height = 0, format = 0;
        in >> magic >> reply.loadResult >> reply.reduced >> fullWidth >> fullHeight >> width >>
            height >> reply.bytesPerLine >> format >> reply.taken;
        reply.fullSize = QSize(fullWidth, fullHeight);
        reply.size = QSize(width, height);
        reply.format = static_cast<QImage::Format>(format);
        if (magic != kReplyMagic) {
            return std::nullopt;
        }
        if (reply.size.isEmpty()) {
            return reply; // no picture: the load result says why
        }
        if (!takenFormat(reply.format) || width <= 0 || height <= 0 ||
            reply.bytesPerLine < qint64(width) * 4 || reply.pixelBytes() > kDecodeBudgetBytes) {
            return std::nullopt;
        }
        return reply;
    });
}

} // namespace vantrel
