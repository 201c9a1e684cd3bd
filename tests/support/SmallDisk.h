#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantrel::test {

namespace detail {

inline bool writeProcFile(const char* path, const QByteArray& text) {
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size());
    ::close(fd);
    return ok;
}

/// Gives this process a mount table of its own (and, without root, a user namespace where it
/// may mount) and mounts a tmpfs of `size` at `folder`.
inline bool mountSmallDisk(const QByteArray& folder, const QByteArray& size) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid == 0) {
        if (::unshare(CLONE_NEWNS) != 0) {
            return false;
        }
    } else if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 ||
               !writeProcFile("/proc/self/setgroups", "deny") ||
               !writeProcFile("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1") ||
               !writeProcFile("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1")) {
        return false;
    }
    ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    return ::mount("tmpfs", folder.constData(), "tmpfs", 0, ("size=" + size).constData()) == 0;
}

} // namespace detail

/// Runs `step` in a child process that sees a real, nearly empty file system of `size` bytes
/// (a tmpfs) at `folder`, and returns the text `step` returned. Nothing when this machine lets
/// no process mount one (neither as root nor in a user namespace). The mount lives and dies
/// with the child, so nothing is left behind.
inline std::optional<QByteArray> onSmallDisk(const QString& folder, const QByteArray& size,
                                             const std::function<QByteArray()>& step) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        return std::nullopt;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (!detail::mountSmallDisk(QFile::encodeName(folder), size)) {
            ::_exit(77);
        }
        const QByteArray result = step();
        const bool sent = ::write(pipeEnds[1], result.constData(), size_t(result.size())) ==
                          ssize_t(result.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    QByteArray result;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        result.append(buffer, n);
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
        return std::nullopt;
    }
    return result;
}

/// Fills the file system at `folder` until it takes no more bytes.
inline void fillDisk(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder + QStringLiteral("/filler")).constData(),
                          O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const QByteArray block(512, 'f');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) {
    }
    while (::write(fd, block.constData(), 1) > 0) {
    }
    ::close(fd);
}

} // namespace vantrel::test
