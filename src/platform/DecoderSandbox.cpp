#include "platform/DecoderSandbox.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/landlock.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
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

/// Every write right Landlock knows at this ABI version.
__u64 writeRights(int abi) {
    __u64 rights = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                   LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
                   LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                   LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO |
                   LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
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

// Every write is handled and no rule grants one: the whole file system is read-only.
bool landlock() {
    const long abi =
        ::syscall(__NR_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1) {
        return false;
    }
    landlock_ruleset_attr attributes{};
    attributes.handled_access_fs = writeRights(static_cast<int>(abi));
    const long ruleset =
        ::syscall(__NR_landlock_create_ruleset, &attributes, sizeof(attributes), 0);
    if (ruleset < 0) {
        return false;
    }
    const bool done = ::syscall(__NR_landlock_restrict_self, ruleset, 0) == 0;
    ::close(static_cast<int>(ruleset));
    return done;
}

bool deny(scmp_filter_ctx filter, int call) {
    return ::seccomp_rule_add(filter, SCMP_ACT_ERRNO(EACCES), call, 0) == 0;
}

/// Opening for writing, creating or truncating is refused, whichever flag asks for it.
bool denyWritingOpens(scmp_filter_ctx filter, int call, unsigned flagsArgument) {
    bool ok = true;
    for (const scmp_datum_t flag : {O_WRONLY, O_RDWR, O_CREAT, O_TRUNC}) {
        const scmp_arg_cmp masked{flagsArgument, SCMP_CMP_MASKED_EQ, flag, flag};
        ok = ::seccomp_rule_add(filter, SCMP_ACT_ERRNO(EACCES), call, 1, masked) == 0 && ok;
    }
    return ok;
}

bool filterSystemCalls() {
    scmp_filter_ctx filter = ::seccomp_init(SCMP_ACT_ALLOW);
    if (!filter) {
        return false;
    }
    bool ok = true;
    for (const int call : {SCMP_SYS(socket),
                           SCMP_SYS(connect),
                           SCMP_SYS(bind),
                           SCMP_SYS(listen),
                           SCMP_SYS(accept),
                           SCMP_SYS(accept4),
                           SCMP_SYS(execve),
                           SCMP_SYS(execveat),
                           SCMP_SYS(creat),
                           SCMP_SYS(unlink),
                           SCMP_SYS(unlinkat),
                           SCMP_SYS(rename),
                           SCMP_SYS(renameat),
                           SCMP_SYS(renameat2),
                           SCMP_SYS(mkdir),
                           SCMP_SYS(mkdirat),
                           SCMP_SYS(rmdir),
                           SCMP_SYS(link),
                           SCMP_SYS(linkat),
                           SCMP_SYS(symlink),
                           SCMP_SYS(symlinkat),
                           SCMP_SYS(truncate),
                           SCMP_SYS(chmod),
                           SCMP_SYS(fchmodat),
                           SCMP_SYS(chown),
                           SCMP_SYS(lchown),
                           SCMP_SYS(fchownat),
                           SCMP_SYS(mknod),
                           SCMP_SYS(mknodat),
                           SCMP_SYS(ptrace),
                           SCMP_SYS(process_vm_writev)}) {
        ok = deny(filter, call) && ok;
    }
    ok = denyWritingOpens(filter, SCMP_SYS(open), 1) && ok;
    ok = denyWritingOpens(filter, SCMP_SYS(openat), 2) && ok;
    // openat2 keeps its flags in a structure a filter cannot read: it is refused in a way that
    // makes the C library fall back to openat.
    ok = ::seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(openat2), 0) == 0 && ok;
    ok = ok && ::seccomp_load(filter) == 0;
    ::seccomp_release(filter);
    return ok;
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

} // namespace vantrel::platform
