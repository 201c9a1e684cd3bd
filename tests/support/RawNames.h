#pragma once

#include "platform/FileNames.h"

#include <QByteArray>
#include <QString>
#include <fcntl.h>
#include <unistd.h>

namespace vantrel::test {

/// A file name whose bytes are not valid UTF-8, as an old camera or another system writes them:
/// Latin-1 letters, a lone continuation byte and a cut-off sequence.
inline const QByteArray kRawName = QByteArrayLiteral("Gr\xFC\xDF"
                                                     "e \x80 aus \xC3.jpg");

/// Writes `contents` to the file whose path is `folder` + "/" + the exact bytes `name`;
/// returns the path as the program holds it.
inline QString writeRawFile(const QString& folder, const QByteArray& name,
                            const QByteArray& contents) {
    const QByteArray path = platform::fileNameBytes(folder) + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        return {};
    }
    const bool whole =
        ::write(fd, contents.constData(), size_t(contents.size())) == ssize_t(contents.size());
    ::close(fd);
    return whole ? platform::fileNameFromBytes(path) : QString();
}

} // namespace vantrel::test
