#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

namespace vantrel::platform {

/// The bytes of one message between this program and a helper, as `write` puts them on a data
/// stream of a fixed version.
template <class Write> QByteArray encodedMessage(Write write) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    write(out);
    return bytes;
}

/// What `read` makes of a message's bytes, or an empty value when the bytes run short or go on
/// past what it read.
template <class Read> auto decodedMessage(const QByteArray& bytes, Read read) {
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    auto value = read(in);
    return in.status() == QDataStream::Ok && in.atEnd() ? value : decltype(value){};
}

} // namespace vantrel::platform
