#include "platform/InstanceLock.h"

#include <QFile>
#include <QStandardPaths>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vantrel::platform {

namespace {

int openLockFile(const QString& path) {
    return ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

} // namespace

InstanceLock::InstanceLock(const QString& name) : m_path(filePath(name)) {
}

InstanceLock::~InstanceLock() {
    if (m_fd >= 0) {
        ::close(m_fd); // lets go of the lock
    }
}

QString InstanceLock::filePath(const QString& name) {
    // Qt makes the folder (mode 0700) where XDG_RUNTIME_DIR names none.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder + QStringLiteral("/vantrel-") + name + QStringLiteral(".lock");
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
