// From process start to the mode's first window call: vantrel3 says "first window call" on
// standard error at that moment when VANTREL_TRACE_STARTUP is set.
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Passed to posix_spawn so the child inherits XDG_CONFIG_HOME and VANTREL_TRACE_STARTUP, which
// main sets before any run.
extern char** environ;

namespace {

// An odd count gives one middle value: with 15 sorted times, the median is times[7].
constexpr int kRuns = 15;

/// Milliseconds until the child's first window call, or a negative number on failure.
double onceMs() {
    // The child's standard error goes into the write end, and the parent watches the read end for
    // the trace phrase.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child gets the write end as its standard error and drops the read end, so only the
    // parent reads the pipe.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    char program[] = VANTREL_PROGRAM_PATH;
    char mode[] = "/s";
    char* argv[] = {program, mode, nullptr};
    // The clock starts before posix_spawn, so the cost of spawning counts toward the startup time.
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its own write end, or read would never see end of file when the child
    // exits without the phrase, and the loop would block.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return -1;
    }
    // All output is kept, so the phrase is still found when it arrives split across two reads.
    std::string seen;
    char buffer[256];
    double ms = -1;
    // The loop ends at end of file or on a read error, and ms stays -1 unless the phrase was seen.
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        seen.append(buffer, static_cast<size_t>(n));
        if (seen.find("first window call") != std::string::npos) {
            ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count();
            break;
        }
    }
    close(pipeEnds[0]);
    // The child is stopped once it is timed or has closed standard error, and waitpid reaps it, so
    // the runs leave no processes behind.
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return ms;
}

} // namespace

int main() {
    // A settings store of its own, pointing at an empty data folder.
    QTemporaryDir dir;
    const std::string config = dir.filePath(QStringLiteral("config")).toStdString();
    const std::string data = dir.filePath(QStringLiteral("data")).toStdString();
    const std::string ini = config + "/vantrel/vantrel3.ini";
    std::system(("mkdir -p '" + config + "/vantrel' '" + data + "'").c_str());
    if (FILE* f = std::fopen(ini.c_str(), "w")) {
        std::fprintf(f, "[vantrel]\nsettings\\path=%s\n", data.c_str());
        std::fclose(f);
    }
    // The saver then finds its ini under this temporary config folder, and its settings path
    // points at the empty data folder.
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("VANTREL_TRACE_STARTUP", "1", 1);

    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        const double ms = onceMs();
        // A single failed run ends the whole benchmark with status 1.
        if (ms < 0) {
            std::fprintf(stderr, "vantrel3 did not reach its first window call\n");
            return 1;
        }
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("startup_ms %.2f ms\n", times[times.size() / 2]);
    return 0;
}
