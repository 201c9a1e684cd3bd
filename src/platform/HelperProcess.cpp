#include "platform/HelperProcess.h"

#include "platform/FileNames.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace vantrel::platform {

namespace {

struct SpawnActions {
    posix_spawn_file_actions_t actions;
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
};

} // namespace

std::unique_ptr<HelperProcess> HelperProcess::start(const QString& program,
                                                    const QStringList& arguments) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        return nullptr;
    }
    // The helper's end goes to descriptor 3 there; a copy above it here, so the move is never
    // onto itself (which would keep its close-on-exec).
    const int theirs = ::fcntl(ends[1], F_DUPFD_CLOEXEC, 10);
    ::close(ends[1]);
    SpawnActions spawn;
    posix_spawn_file_actions_adddup2(&spawn.actions, theirs, kSocketFd);
    const QByteArray path = fileNameBytes(program);
    std::vector<QByteArray> words{path};
    for (const QString& argument : arguments) {
        words.push_back(argument.toLocal8Bit());
    }
    std::vector<char*> argv;
    for (QByteArray& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int failed = theirs < 0 ? EBADF
                                  : ::posix_spawn(&pid, path.constData(), &spawn.actions, nullptr,
                                                  argv.data(), environ);
    if (theirs >= 0) {
        ::close(theirs);
    }
    if (failed != 0) {
        ::close(ends[0]);
        return nullptr;
    }
    return std::unique_ptr<HelperProcess>(new HelperProcess(pid, ends[0]));
}

HelperProcess::~HelperProcess() {
    // A helper is ended outright, busy or not, and reaped: none outlives the service.
    ::close(m_socket);
    kill();
}

bool HelperProcess::send(const HelperMessage& message) {
    return sendOn(m_socket, message);
}

std::optional<HelperMessage> HelperProcess::receive(int timeoutMs) {
    return receiveOn(m_socket, timeoutMs);
}

void HelperProcess::kill() {
    if (m_pid <= 0) {
        return;
    }
    ::kill(static_cast<pid_t>(m_pid), SIGKILL);
    while (::waitpid(static_cast<pid_t>(m_pid), nullptr, 0) < 0 && errno == EINTR) {
    }
    m_pid = 0;
}

bool sendOn(int socket, const HelperMessage& message) {
    iovec data{const_cast<char*>(message.bytes.constData()),
               static_cast<size_t>(message.bytes.size())};
    msghdr header{};
    header.msg_iov = &data;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (message.fd >= 0) {
        header.msg_control = control;
        header.msg_controllen = sizeof(control);
        cmsghdr* passed = CMSG_FIRSTHDR(&header);
        passed->cmsg_level = SOL_SOCKET;
        passed->cmsg_type = SCM_RIGHTS;
        passed->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(passed), &message.fd, sizeof(int));
    }
    ssize_t sent = -1;
    do {
        sent = ::sendmsg(socket, &header, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == message.bytes.size();
}

std::optional<HelperMessage> receiveOn(int socket, int timeoutMs) {
    pollfd ready{socket, POLLIN, 0};
    int polled = 0;
    do {
        polled = ::poll(&ready, 1, timeoutMs);
    } while (polled < 0 && errno == EINTR);
    if (polled <= 0) {
        return std::nullopt;
    }
    HelperMessage message;
    message.bytes.resize(kMaxHelperMessage);
    iovec data{message.bytes.data(), static_cast<size_t>(message.bytes.size())};
    msghdr header{};
    header.msg_iov = &data;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    header.msg_control = control;
    header.msg_controllen = sizeof(control);
    ssize_t got = -1;
    do {
        got = ::recvmsg(socket, &header, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    for (cmsghdr* c = CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) {
            std::memcpy(&message.fd, CMSG_DATA(c), sizeof(int));
        }
    }
    if (got <= 0 || (header.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) {
        if (message.fd >= 0) {
            ::close(message.fd);
        }
        return std::nullopt; // the other side is gone, or sent what no side sends
    }
    message.bytes.resize(got);
    return message;
}

int sealedMemoryFile(const char* name, const uchar* bytes, qsizetype size) {
    const int fd = ::memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        return -1;
    }
    qsizetype written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, bytes + written, static_cast<size_t>(size - written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        written += n;
    }
    if (::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

const uchar* mapSealedMemory(int fd, qsizetype size) {
    // Only a file that can no longer change is mapped: the picture stays what it was checked
    // to be, whatever the other process does afterwards.
    constexpr int kSealed = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
    struct stat facts {};
    if (size <= 0 || (::fcntl(fd, F_GET_SEALS) & kSealed) != kSealed || ::fstat(fd, &facts) != 0 ||
        facts.st_size < size) {
        return nullptr;
    }
    // Mapped in whole here, on the caller's thread, not a page at a time as a window first draws
    // it.
    void* data =
        ::mmap(nullptr, static_cast<size_t>(size), PROT_READ, MAP_SHARED | MAP_POPULATE, fd, 0);
    return data == MAP_FAILED ? nullptr : static_cast<const uchar*>(data);
}

void unmapMemory(const uchar* data, qsizetype size) {
    ::munmap(const_cast<uchar*>(data), static_cast<size_t>(size));
}

} // namespace vantrel::platform
