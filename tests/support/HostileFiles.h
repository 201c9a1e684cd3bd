#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel::test {

/// The kinds of thing in a list file's (or the deck's, or the settings') place that a reader
/// must neither wait on nor take whole: a pipe that nobody writes to, links to a device that
/// never ends and to such a pipe, and a sparse file of a gigabyte (which takes no room).
inline QStringList hostileKinds() {
    return {QStringLiteral("named pipe"), QStringLiteral("link to a device"),
            QStringLiteral("link to a pipe"), QStringLiteral("gigabyte")};
}

/// Makes a thing of that kind at `path`; false when it could not.
inline bool makeHostile(const QString& kind, const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    if (kind == QLatin1String("named pipe")) {
        return ::mkfifo(name.constData(), 0644) == 0;
    }
    if (kind == QLatin1String("link to a device")) {
        return ::symlink("/dev/zero", name.constData()) == 0;
    }
    if (kind == QLatin1String("link to a pipe")) {
        const QByteArray pipe = name + ".pipe";
        return ::mkfifo(pipe.constData(), 0644) == 0 &&
               ::symlink(pipe.constData(), name.constData()) == 0;
    }
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    const bool made = fd >= 0 && ::ftruncate(fd, 1024LL * 1024 * 1024) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return made;
}

/// What is at `path`, itself and (for a link) what it leads to: kind, size, modification time.
/// The same text before and after means nothing touched it.
inline QString fileSnapshot(const QString& path) {
    const auto describe = [](const QByteArray& name, bool follow) {
        struct stat facts {};
        if ((follow ? ::stat(name.constData(), &facts) : ::lstat(name.constData(), &facts)) != 0) {
            return QStringLiteral("missing");
        }
        return QStringLiteral("%1 %2 %3.%4")
            .arg(facts.st_mode, 0, 8)
            .arg(facts.st_size)
            .arg(facts.st_mtim.tv_sec)
            .arg(facts.st_mtim.tv_nsec);
    };
    const QByteArray name = QFile::encodeName(path);
    return describe(name, false) + QStringLiteral(" -> ") + QFileInfo(path).symLinkTarget() + u' ' +
           describe(name, true);
}

} // namespace vantrel::test
