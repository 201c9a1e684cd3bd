/*
 * Finds the user's processes by name through /proc. It also turns termination signals into an
 * event-loop quit: the signal handler writes one byte to a pipe, and a socket notifier on the
 * application watches the pipe's read end.
 */
#include "platform/UserProcesses.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vantrel::platform {

bool userRunsProgram(const QString& name) {
    // comm holds at most 15 bytes, so the wanted name is cut the same way, counted in local 8-bit
    // bytes.
    const QByteArray wanted = name.toLocal8Bit().left(15);
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& pid : processes) {
        // Only the numeric entries of /proc are processes.
        if (pid.isEmpty() || !pid.front().isDigit()) {
            continue;
        }
        const QString folder = QStringLiteral("/proc/") + pid;
        // The owner of a process's /proc folder is compared with this process's real user id.
        if (QFileInfo(folder).ownerId() != ::getuid()) {
            continue;
        }
        QFile comm(folder + QStringLiteral("/comm"));
        // comm ends with a newline, which trimmed() removes before comparing.
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == wanted) {
            return true;
        }
    }
    return false;
}

namespace {

// Index 0 is the read end, watched by the notifier, and index 1 is the write end, used by the
// handler. Both stay -1 until the pipe is made.
int g_signalled[2] = {-1, -1}; ///< a signal handler's one safe way to the event loop

void signalled(int) {
    const char byte = 1;
    // write is async-signal-safe. The pipe is non-blocking, so a full pipe drops the byte rather
    // than stalling the handler.
    [[maybe_unused]] const ssize_t written = ::write(g_signalled[1], &byte, 1);
}

} // namespace

void quitOnTerminationSignals() {
    // A second call returns here because the pipe exists. If pipe2 fails, no handlers are
    // installed and the signals keep their default action.
    if (g_signalled[0] >= 0 || ::pipe2(g_signalled, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    // The notifier is parented to the application, which must already exist.
    auto* notifier =
        new QSocketNotifier(g_signalled[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
    struct sigaction action {};
    action.sa_handler = signalled;
    sigemptyset(&action.sa_mask);
    // The handlers are installed only after the pipe and notifier exist, so a signal always finds
    // a write end.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace vantrel::platform
