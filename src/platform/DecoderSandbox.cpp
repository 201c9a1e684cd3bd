#include "platform/DecoderSandbox.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/landlock.h>
#include <linux/prctl.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vantrel::platform {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true; // its shadow memory counts as data
#else
constexpr bool kAddressSanitizer = false;
#endif

bool limitMemory(qint64 bytes) {
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none); // a decoder that falls over leaves no core behind
    if (kAddressSanitizer) {
        return false;
    }
    const rlimit data{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
    return ::setrlimit(RLIMIT_DATA, &data) == 0;
}

/// Every right over files Landlock knows at this ABI version: reading and running as well as
/// writing.
__u64 fileRights(int abi) {
    __u64 rights =
        LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR |
        LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
        LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
        LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG | LANDLOCK_ACCESS_FS_MAKE_SOCK |
        LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
#ifdef LANDLOCK_ACCESS_FS_REFER
    if (abi >= 2) {
        rights |= LANDLOCK_ACCESS_FS_REFER;
    }
#endif
#ifdef LANDLOCK_ACCESS_FS_TRUNCATE
    if (abi >= 3) {
        rights |= LANDLOCK_ACCESS_FS_TRUNCATE;
    }
#endif
    return rights;
}

// Every right is handled and no rule grants one: no file can be opened at all.
bool landlock() {
    const long abi =
        ::syscall(__NR_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1) {
        return false;
    }
    landlock_ruleset_attr attributes{};
    attributes.handled_access_fs = fileRights(static_cast<int>(abi));
    const long ruleset =
        ::syscall(__NR_landlock_create_ruleset, &attributes, sizeof(attributes), 0);
    if (ruleset < 0) {
        return false;
    }
    const bool done = ::syscall(__NR_landlock_restrict_self, ruleset, 0) == 0;
    ::close(static_cast<int>(ruleset));
    return done;
}

/// The calls decoding needs, whatever their arguments: reading and writing the files handed
/// over, memory, waiting, the time, and ending. Calls a platform does not have are left out.
constexpr int kAllowed[] = {
    // The picture, the memory file of its pixels, and the socket to the saver.
    SCMP_SYS(read), SCMP_SYS(pread64), SCMP_SYS(readv), SCMP_SYS(preadv), SCMP_SYS(write),
    SCMP_SYS(pwrite64), SCMP_SYS(writev), SCMP_SYS(lseek), SCMP_SYS(close), SCMP_SYS(fstat),
    SCMP_SYS(newfstatat), SCMP_SYS(statx), SCMP_SYS(recvmsg), SCMP_SYS(sendmsg), SCMP_SYS(poll),
    SCMP_SYS(ppoll),
    // Memory.
    SCMP_SYS(brk), SCMP_SYS(mmap), SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(mprotect),
    SCMP_SYS(madvise),
    // Threads: waiting on each other, their own signals (aborting is one), their bookkeeping.
    SCMP_SYS(futex), SCMP_SYS(set_robust_list), SCMP_SYS(rseq), SCMP_SYS(sched_yield),
    SCMP_SYS(sched_getaffinity), SCMP_SYS(sched_getparam), SCMP_SYS(sched_getscheduler),
    SCMP_SYS(sched_get_priority_max), SCMP_SYS(sched_get_priority_min), SCMP_SYS(getpid),
    SCMP_SYS(gettid), SCMP_SYS(rt_sigaction), SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigreturn),
    SCMP_SYS(sigaltstack), SCMP_SYS(restart_syscall), SCMP_SYS(getuid), SCMP_SYS(geteuid),
    SCMP_SYS(getgid), SCMP_SYS(getegid), SCMP_SYS(getrusage),
    // A new thread's event loop wakes through a counter or a pipe of its own (the sanitizers
    // test memory through a pipe): files of no file system, nobody else's.
    SCMP_SYS(eventfd2), SCMP_SYS(pipe2),
    // Time and chance.
    SCMP_SYS(clock_gettime), SCMP_SYS(clock_getres), SCMP_SYS(clock_nanosleep), SCMP_SYS(nanosleep),
    SCMP_SYS(gettimeofday), SCMP_SYS(getrandom),
    // Ending.
    SCMP_SYS(exit), SCMP_SYS(exit_group)};

/// `call` allowed only when its argument `index` masked with `mask` equals `value`.
void allowWhen(scmp_filter_ctx filter, int call, unsigned index, scmp_datum_t mask,
               scmp_datum_t value) {
    ::seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 1,
                       scmp_arg_cmp{index, SCMP_CMP_MASKED_EQ, mask, value});
}

void allowWhenEqual(scmp_filter_ctx filter, int call, unsigned index, scmp_datum_t value) {
    ::seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 1, scmp_arg_cmp{index, SCMP_CMP_EQ, value, 0});
}

bool filterSystemCalls() {
    scmp_filter_ctx filter = ::seccomp_init(SCMP_ACT_ERRNO(kRefusedCallError));
    if (!filter) {
        return false;
    }
    for (const int call : kAllowed) {
        ::seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0);
    }
    // New threads, never new processes.
    allowWhen(filter, SCMP_SYS(clone), 0, CLONE_THREAD, CLONE_THREAD);
    // clone3 keeps its flags where a filter cannot read them: refused in a way that makes the
    // C library fall back to clone.
    ::seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0);
    // Signals to its own threads only.
    allowWhenEqual(filter, SCMP_SYS(tgkill), 0, static_cast<scmp_datum_t>(::getpid()));
    // Its limits read, never raised.
    allowWhenEqual(filter, SCMP_SYS(prlimit64), 2, 0);
    // A thread's name.
    allowWhenEqual(filter, SCMP_SYS(prctl), 0, PR_SET_NAME);
    allowWhenEqual(filter, SCMP_SYS(prctl), 0, PR_GET_NAME);
    // A file's flags and seals; not its owner for signals, not its locks.
    for (const int command : {F_GETFD, F_SETFD, F_GETFL, F_SETFL, F_ADD_SEALS, F_GET_SEALS}) {
        allowWhenEqual(filter, SCMP_SYS(fcntl), 1, static_cast<scmp_datum_t>(command));
    }
    const bool loaded = ::seccomp_load(filter) == 0;
    ::seccomp_release(filter);
    return loaded;
}

} // namespace

SandboxState enterDecoderSandbox(qint64 memoryLimitBytes) {
    SandboxState state;
    state.memoryLimited = limitMemory(memoryLimitBytes);
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
        return state;
    }
    state.landlocked = landlock();
    state.filtered = filterSystemCalls();
    return state;
}

bool endWithParent(int socket) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ucred peer{};
    socklen_t length = sizeof(peer);
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) {
        return true; // started by hand, with nobody on the other end to wait for
    }
    return ::getppid() == peer.pid;
}

} // namespace vantrel::platform
