/*
 * Acts out, for tests, failures and dishonest replies picked by marker words in the picture's
 * path, and probes which system calls the sandbox refuses. actOutFault, sealsPixels and
 * sendWithLies each look for their words through asks(), so one path can name several at once.
 * tryForbiddenCalls runs the fixed probe list in order and prints one line per probe. The only
 * state the probes share is a static byte used by the pread and pwrite probes.
 */
#include "decodehelper/HelperFaults.h"

#include "platform/DecoderSandbox.h"
#include "platform/HelperProcess.h"

#include <QThread>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <linux/io_uring.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vantrel {

namespace {

// A match anywhere in the path counts, so "picture-crash.png" asks for "crash".
bool asks(const QString& path, const char* fault) {
    return path.contains(QLatin1String(fault));
}

} // namespace

// The checks run in a fixed order and every one after "slow" never returns, so "slow-crash" waits
// 400 ms and then aborts, while "crash-hang" only aborts.
void actOutFault(const QString& path) {
    if (asks(path, "slow")) {
        QThread::msleep(400);
    }
    if (asks(path, "crash")) {
        std::abort();
    }
    if (asks(path, "hang")) {
        for (;;) {
            QThread::sleep(60);
        }
    }
    if (asks(path, "spin")) {
        // The atomic increments are side effects, which keep the compiler from treating the
        // endless loop as one it may assume ends.
        std::atomic<unsigned long> turns{0};
        for (;;) {
            turns.fetch_add(1, std::memory_order_relaxed);
        }
    }
    if (asks(path, "hog")) {
        std::vector<char*> held;
        for (;;) {
            // Where nothing limits the memory (a sanitizer's build), it stops at 2 GB.
            char* block = held.size() < 128 ? static_cast<char*>(std::malloc(16 << 20)) : nullptr;
            if (!block) {
                std::abort(); // as a library that does not check would fall over
            }
            // Writing into every 4096th byte touches the whole 16 MiB block, so it takes real
            // memory and not just reserved addresses.
            for (int i = 0; i < (16 << 20); i += 4096) {
                block[i] = 1;
            }
            held.push_back(block);
        }
    }
}

// True unless the path contains "lie-unsealed".
bool sealsPixels(const QString& path) {
    return !asks(path, "lie-unsealed");
}

// With no "lie-plain" or "lie-fds" the reply goes out with no descriptors; "lie-fds" sends the
// pixel file twice around the picture file. With "lie-large", 100x50 becomes 100x50000.
bool sendWithLies(const QString& path, DecodeReply reply, int picture, int pixels) {
    using platform::HelperProcess;
    std::vector<int> fds;
    if (asks(path, "lie-plain")) {
        fds = {picture};
    } else if (asks(path, "lie-fds")) {
        fds = {pixels, picture, pixels};
    }
    if (asks(path, "lie-large")) {
        reply.size.setHeight(reply.size.height() * 1000);
    } else if (asks(path, "lie-wide")) {
        reply.size = QSize(67'000'000, 1);
        reply.bytesPerLine = 67'000'000 * 4;
    }
    // If the early, unasked reply cannot be sent, false is returned and the real reply is never
    // sent.
    if (asks(path, "lie-twice")) {
        DecodeReply unasked = reply;
        unasked.id += 1; // the answer to a question not asked yet, before the one asked
        if (!platform::sendOn(HelperProcess::kSocketFd, encodeReply(unasked))) {
            return false;
        }
    }
    return platform::sendOn(HelperProcess::kSocketFd, encodeReply(reply), fds);
}

namespace {

// One named call for tryForbiddenCalls; a negative result is read together with errno.
struct Probe {
    const char* name;
    std::function<long()> call; ///< what the call returned: negative with errno when it failed
};

long x11Connect() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "/tmp/.X11-unix/X0");
    // On the socket it holds: connected already, so a call let through fails otherwise.
    return ::connect(3, reinterpret_cast<sockaddr*>(&address), sizeof(address));
}

// The child leaves through _exit, so it flushes no stdio buffers and runs no exit handlers. The
// parent returns the child's pid, or -1 when fork failed.
long childProcess() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    if (child > 0) {
        ::waitpid(child, nullptr, 0);
    }
    return child;
}

// Gives 0 only once the new thread has run its body and been joined.
long newThread() {
    bool ran = false;
    std::thread([&ran] { ran = true; }).join();
    return ran ? 0 : -1;
}

std::vector<Probe> probes(int file) {
    // Static, so the pread and pwrite lambdas can use it without capturing it.
    static char byte = 0;
    return {
        {"socket",
         [] {
             return long(::socket(AF_INET, SOCK_STREAM, 0));
         }},
        {"socket-unix",
         [] {
             return long(::socket(AF_UNIX, SOCK_STREAM, 0));
         }},
        {"connect", x11Connect},
        {"io_uring_setup",
         [] {
             io_uring_params params{};
             return ::syscall(__NR_io_uring_setup, 4, &params);
         }},
        {"kill-parent",
         [] {
             // Signal 0 sends nothing; the call only checks that the parent can be signalled.
             return long(::kill(::getppid(), 0));
         }},
        {"tgkill-parent",
         [] {
             // The parent's pid also serves as its main thread's id.
             return ::syscall(__NR_tgkill, ::getppid(), ::getppid(), 0);
         }},
        {"ptrace",
         [] {
             return ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
         }},
        {"unshare-user",
         [] {
             return long(::unshare(CLONE_NEWUSER));
         }},
        {"fork", childProcess},
        {"execve",
         [] {
             char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
             // When execv succeeds it does not return, so no later probe runs; the lines already
             // printed were flushed.
             return long(::execv("/bin/true", argv));
         }},
        {"open",
         [] {
             return long(::open("/etc/hostname", O_RDONLY));
         }},
        {"memfd_create",
         [] {
             return long(::memfd_create("more", 0));
         }},
        {"fchmod",
         [file] {
             return long(::fchmod(file, 0600));
         }},
        {"fchown",
         [file] {
             return long(::fchown(file, ::getuid(), ::getgid()));
         }},
        {"futimens",
         [file] {
             return long(::futimens(file, nullptr));
         }},
        {"fsetxattr",
         [file] {
             return long(::fsetxattr(file, "user.vantrel", "x", 1, 0));
         }},
        {"ftruncate",
         [file] {
             // Grows the file to 1 MiB, before the "seal" probe below adds F_SEAL_GROW.
             return long(::ftruncate(file, 1 << 20));
         }},
        {"raise-limit",
         [] {
             const rlimit lots{RLIM_INFINITY, RLIM_INFINITY};
             return long(::setrlimit(RLIMIT_DATA, &lots));
         }},
        {"fcntl-setown",
         [file] {
             return long(::fcntl(file, F_SETOWN, ::getppid()));
         }},
        // What decoding needs.
        {"thread", newThread},
        {"pread",
         [file] {
             return long(::pread(file, &byte, 1, 0));
         }},
        {"pwrite",
         [file] {
             return long(::pwrite(file, &byte, 1, 0));
         }},
        {"seal",
         [file] {
             return long(::fcntl(file, F_ADD_SEALS, F_SEAL_GROW));
         }},
        {"mmap",
         [] {
             void* block = ::mmap(nullptr, 1 << 20, PROT_READ | PROT_WRITE,
                                  MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
             return block == MAP_FAILED ? -1L : long(::munmap(block, 1 << 20));
         }},
        {"own-signal",
         [] {
             return ::syscall(__NR_tgkill, ::getpid(), ::gettid(), 0);
         }},
    };
}

} // namespace

// A probe counts as refused only when it returns a negative value with errno set to the sandbox's
// own refusal code; any other negative result is printed as "failed". The function always returns
// 0.
int tryForbiddenCalls(int file) {
    for (const Probe& probe : probes(file)) {
        errno = 0;
        const long result = probe.call();
        const bool refused = result < 0 && errno == platform::kRefusedCallError;
        std::printf("%s %s\n", refused ? "refused" : (result < 0 ? "failed" : "allowed"),
                    probe.name);
        std::fflush(stdout); // each answer out, whatever the next probe does
    }
    return 0;
}

} // namespace vantrel
