#include "platform/InstanceLock.h"

#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel::platform {

namespace {

int openLockFile(const QString& path) {
    if (path.isEmpty()) {
        errno = ENOENT;
        return -1;
    }
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                  0600);
}

/// Whether `path` is a folder of this user's that nobody else may enter: no link, mode 0700.
bool ownPrivateFolder(const QByteArray& path) {
    struct stat facts {};
    return ::lstat(path.constData(), &facts) == 0 && S_ISDIR(facts.st_mode) &&
           facts.st_uid == ::geteuid() && (facts.st_mode & 07777) == 0700;
}

} // namespace

// Another user may have made the folder of the usual name first (or made it open to all): it
// is not used, whatever it holds, and the next name is tried, the same for every process of
// the user, so that they all meet in the same one.
QString runtimeFolder() {
    const QByteArray session = qgetenv("XDG_RUNTIME_DIR");
    if (!session.isEmpty() && ownPrivateFolder(session)) {
        return QFile::decodeName(session);
    }
    const QByteArray base = QFile::encodeName(QDir::tempPath()) + "/vantrel-runtime-" +
                            QByteArray::number(qint64(::geteuid()));
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray folder = attempt == 0 ? base : base + '.' + QByteArray::number(attempt);
        if (::mkdir(folder.constData(), 0700) == 0) {
            ::chmod(folder.constData(), 0700); // whatever the umask left of it
        }
        if (ownPrivateFolder(folder)) {
            return QFile::decodeName(folder);
        }
    }
    return {};
}

InstanceLock::InstanceLock(const QString& name) : m_path(filePath(name)) {
}

InstanceLock::~InstanceLock() {
    if (m_fd >= 0) {
        ::close(m_fd); // lets go of the lock
    }
}

QString InstanceLock::filePath(const QString& name) {
    const QString folder = runtimeFolder();
    return folder.isEmpty() ? QString()
                            : folder + QStringLiteral("/vantrel-") + name + QStringLiteral(".lock");
}

// flock() belongs to the open file, not to the process, so another look at the file from this
// process (`holder`) cannot drop it. The file says which process holds it.
bool InstanceLock::acquire() {
    if (m_fd >= 0) {
        return true;
    }
    const int fd = openLockFile(m_path);
    if (fd < 0) {
        return false;
    }
    // Another process's `holder` holds the lock for an instant: a few more tries see past it.
    bool taken = false;
    for (int tries = 0; tries < 5 && !taken; ++tries) {
        taken = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (!taken) {
            ::usleep(2000);
        }
    }
    if (!taken) {
        ::close(fd);
        return false;
    }
    const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
    // Only `holder` reads the number: the lock holds even where it could not be written.
    [[maybe_unused]] const bool recorded =
        ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.constData(), size_t(pid.size()), 0) > 0;
    m_fd = fd;
    return true;
}

std::optional<qint64> InstanceLock::holder(const QString& name) {
    const int fd = openLockFile(filePath(name));
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<qint64> pid;
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) {
        ::flock(fd, LOCK_UN); // free: nobody holds it
    } else {
        char text[32] = {};
        const ssize_t length = ::pread(fd, text, sizeof text - 1, 0);
        bool ok = false;
        const qint64 number =
            QByteArray(text, length > 0 ? int(length) : 0).trimmed().toLongLong(&ok);
        pid = ok && number > 0 ? number : 0;
    }
    ::close(fd);
    return pid;
}

} // namespace vantrel::platform
