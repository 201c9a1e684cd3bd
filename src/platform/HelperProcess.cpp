#include "platform/HelperProcess.h"

#include "platform/FileNames.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace vantrel::platform {

void Fd::reset(int fd) {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = fd;
}

namespace {

/// Whether a message, or the other end's close, has come on `socket` within `timeoutMs`.
bool readableWithin(int socket, int timeoutMs) {
    pollfd ready{socket, POLLIN, 0};
    int polled = 0;
    do {
        polled = ::poll(&ready, 1, timeoutMs);
    } while (polled < 0 && errno == EINTR);
    return polled > 0;
}

struct SpawnActions {
    posix_spawn_file_actions_t actions;
    SpawnActions() { posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
};

/// Runs jobs on one thread that lives as long as the program. A helper dies with the thread
/// that started it (its parent-death signal follows that thread), and the worker threads that
/// ask for pictures come and go: helpers are started here.
class StartingThread {
public:
    static void run(const std::function<void()>& job) {
        static auto* thread = new StartingThread; // never ends, never destroyed
        thread->runHere(job);
    }

private:
    StartingThread() {
        std::thread([this] { serve(); }).detach();
    }

    void runHere(const std::function<void()>& job) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_job; });
        m_job = &job;
        m_changed.notify_all();
        m_changed.wait(lock, [this, &job] { return m_job != &job; });
    }

    void serve() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_job != nullptr; });
            (*m_job)();
            m_job = nullptr;
            m_changed.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    const std::function<void()>* m_job = nullptr;
};

/// Starts `argv` with `theirs` as its descriptor 3 and nothing else of this program's open
/// files; an errno value on failure.
int spawn(const std::vector<char*>& argv, int theirs, bool shareStandardError, pid_t& pid) {
    SpawnActions spawn;
    posix_spawn_file_actions_adddup2(&spawn.actions, theirs, HelperProcess::kSocketFd);
    posix_spawn_file_actions_addopen(&spawn.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&spawn.actions, 1, "/dev/null", O_WRONLY, 0);
    if (!shareStandardError) {
        posix_spawn_file_actions_addopen(&spawn.actions, 2, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addclosefrom_np(&spawn.actions, HelperProcess::kSocketFd + 1);
    int failed = 0;
    StartingThread::run([&] {
        failed = ::posix_spawn(&pid, argv.front(), &spawn.actions, nullptr, argv.data(), environ);
    });
    return failed;
}

} // namespace

std::unique_ptr<HelperProcess> HelperProcess::start(const Options& options, QString& error) {
    if (options.program.isEmpty()) {
        error = QStringLiteral("it is not installed");
        return nullptr;
    }
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return nullptr;
    }
    // The helper's end goes to descriptor 3 there; a copy above it here, so the move is never
    // onto itself (which would keep its close-on-exec).
    const int theirs = ::fcntl(ends[1], F_DUPFD_CLOEXEC, 10);
    ::close(ends[1]);
    std::vector<QByteArray> words{fileNameBytes(options.program)};
    for (const QString& argument : options.arguments) {
        words.push_back(argument.toLocal8Bit());
    }
    std::vector<char*> argv;
    for (QByteArray& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int failed = theirs < 0 ? EBADF : spawn(argv, theirs, options.shareStandardError, pid);
    if (theirs >= 0) {
        ::close(theirs);
    }
    if (failed != 0) {
        ::close(ends[0]);
        error = QString::fromLocal8Bit(std::strerror(failed));
        return nullptr;
    }
    return std::unique_ptr<HelperProcess>(new HelperProcess(pid, ends[0]));
}

HelperProcess::~HelperProcess() {
    // A helper is ended outright, busy or not, and reaped: none outlives the service.
    ::close(m_socket);
    kill();
}

bool HelperProcess::send(const QByteArray& bytes, std::span<const int> fds) {
    return sendOn(m_socket, bytes, fds);
}

bool HelperProcess::readable(int timeoutMs) {
    return readableWithin(m_socket, timeoutMs);
}

std::optional<HelperMessage> HelperProcess::receive(int timeoutMs) {
    return receiveOn(m_socket, timeoutMs);
}

qint64 HelperProcess::cpuTimeMs() const {
    clockid_t clock{};
    timespec used{};
    if (m_pid <= 0 || ::clock_getcpuclockid(static_cast<pid_t>(m_pid), &clock) != 0 ||
        ::clock_gettime(clock, &used) != 0) {
        return 0;
    }
    return qint64(used.tv_sec) * 1000 + used.tv_nsec / 1'000'000;
}

void HelperProcess::kill() {
    if (m_pid <= 0) {
        return;
    }
    ::kill(static_cast<pid_t>(m_pid), SIGKILL);
    int status = 0;
    while (::waitpid(static_cast<pid_t>(m_pid), &status, 0) < 0 && errno == EINTR) {
    }
    m_status = status;
    m_pid = 0;
}

QString HelperProcess::howItEnded() const {
    if (m_status < 0) {
        return QStringLiteral("it is still running");
    }
    if (WIFEXITED(m_status)) {
        return QStringLiteral("it ended with status %1").arg(WEXITSTATUS(m_status));
    }
    const int signal = WTERMSIG(m_status);
    return QStringLiteral("it was ended by signal %1, %2")
        .arg(signal)
        .arg(QString::fromLocal8Bit(::strsignal(signal)));
}

bool sendOn(int socket, const QByteArray& bytes, std::span<const int> fds) {
    iovec data{const_cast<char*>(bytes.constData()), static_cast<size_t>(bytes.size())};
    msghdr header{};
    header.msg_iov = &data;
    header.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxHelperFds)] = {};
    if (!fds.empty()) {
        if (fds.size() > kMaxHelperFds) {
            return false;
        }
        header.msg_control = control;
        header.msg_controllen = CMSG_SPACE(sizeof(int) * fds.size());
        cmsghdr* passed = CMSG_FIRSTHDR(&header);
        passed->cmsg_level = SOL_SOCKET;
        passed->cmsg_type = SCM_RIGHTS;
        passed->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
        std::memcpy(CMSG_DATA(passed), fds.data(), sizeof(int) * fds.size());
    }
    ssize_t sent = -1;
    do {
        sent = ::sendmsg(socket, &header, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent == bytes.size();
}

std::optional<HelperMessage> receiveOn(int socket, int timeoutMs) {
    if (!readableWithin(socket, timeoutMs)) {
        return std::nullopt;
    }
    HelperMessage message;
    message.bytes.resize(kMaxHelperMessage);
    iovec data{message.bytes.data(), static_cast<size_t>(message.bytes.size())};
    msghdr header{};
    header.msg_iov = &data;
    header.msg_iovlen = 1;
    // Room for more files than any message carries: every one that came is owned, and closed
    // with the message, however many the other side put in.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxHelperFds * 4)] = {};
    header.msg_control = control;
    header.msg_controllen = sizeof(control);
    ssize_t got = -1;
    do {
        got = ::recvmsg(socket, &header, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    for (cmsghdr* c = got < 0 ? nullptr : CMSG_FIRSTHDR(&header); c; c = CMSG_NXTHDR(&header, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS) {
            const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (size_t i = 0; i < count; ++i) {
                int fd = -1;
                std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof(int));
                message.fds.emplace_back(fd);
            }
        }
    }
    if (got <= 0 || (header.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0 ||
        message.fds.size() > kMaxHelperFds) {
        return std::nullopt; // the other side is gone, or sent what no side sends
    }
    message.bytes.resize(got);
    return message;
}

Fd memoryFileToFill(const char* name, qsizetype size) {
    Fd fd(::memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!fd.valid() || ::ftruncate(fd.get(), size) != 0 ||
        ::fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW) != 0) {
        return {};
    }
    return fd;
}

bool sealAgainstWrites(int fd) {
    return ::fcntl(fd, F_ADD_SEALS, F_SEAL_WRITE | F_SEAL_SEAL) == 0;
}

const uchar* mapSealedMemory(int fd, qsizetype size) {
    // Only a file that can no longer change is mapped: the picture stays what it was checked
    // to be, whatever the other process does afterwards. A file that knows no seals at all
    // answers the question with an error, never with a seal.
    constexpr int kSealed = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
    const int seals = ::fcntl(fd, F_GET_SEALS);
    struct stat facts {};
    if (size <= 0 || seals < 0 || (seals & kSealed) != kSealed || ::fstat(fd, &facts) != 0 ||
        !S_ISREG(facts.st_mode) || facts.st_size < size) {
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

uchar* mapSharedMemory(int fd, qsizetype size) {
    constexpr int kFixedSize = F_SEAL_SHRINK | F_SEAL_GROW;
    const int seals = ::fcntl(fd, F_GET_SEALS);
    struct stat facts {};
    if (size <= 0 || seals < 0 || (seals & kFixedSize) != kFixedSize || ::fstat(fd, &facts) != 0 ||
        !S_ISREG(facts.st_mode) || facts.st_size < size) {
        return nullptr;
    }
    void* data = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_POPULATE, fd, 0);
    return data == MAP_FAILED ? nullptr : static_cast<uchar*>(data);
}

QString helperProgram(const QString& name, const char* variable) {
    const QString named = qEnvironmentVariable(variable);
    if (!named.isEmpty()) {
        return named;
    }
    const QString own = QCoreApplication::applicationDirPath();
    for (const QString& place :
         {own + u'/' + name, own + QStringLiteral("/../libexec/vantrel/") + name}) {
        const QFileInfo helper(place);
        if (helper.isFile() && helper.isExecutable()) {
            return helper.absoluteFilePath();
        }
    }
    return {};
}

} // namespace vantrel::platform
