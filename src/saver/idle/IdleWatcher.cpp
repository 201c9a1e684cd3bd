/*
 * Runs the resident idle watcher: it takes the per-user lock, picks an idle source, reads the idle
 * time and ties an IdleWatcher to a child saver process. The watcher arms the source and, at each
 * idle, runs its checks in order: the first non-empty reason holds the saver back and rearms;
 * otherwise it marks the saver running and starts it. The saver's end, or a failed start, clears
 * the mark and rearms. On exit, a saver still running is terminated.
 */
#include "idle/IdleWatcher.h"

#include "idle/IdleStart.h"
#include "idle/SessionInhibitors.h"
#include "platform/InstanceLock.h"
#include "platform/Platform.h"
#include "platform/UserProcesses.h"
#include "storage/Settings.h"

#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>

namespace vantrel {

namespace {

void say(const QString& line) {
    std::fprintf(stderr, "vantrel3: %s\n", qPrintable(line));
    std::fflush(stderr);
}

} // namespace

std::chrono::milliseconds idleTimeFrom(const QProcessEnvironment& environment,
                                       const SettingsStore& store) {
    bool ok = false;
    const qint64 seconds =
        environment.value(QStringLiteral("VANTREL_IDLE_SECONDS")).trimmed().toLongLong(&ok);
    // Only whole seconds from 1 to 240 * 60 = 14400 count; "0", "-5", "15000" or "1.5" fall back
    // to the stored minutes.
    if (ok && seconds > 0 && seconds <= qint64(kMostIdleMinutes) * 60) {
        return std::chrono::seconds(seconds);
    }
    return std::chrono::minutes(storedIdleMinutes(store));
}

IdleWatcher::IdleWatcher(IdleSource& source, std::chrono::milliseconds time,
                         std::function<void()> startSaver, std::vector<Check> checks)
    : m_source(source), m_time(time), m_startSaver(std::move(startSaver)),
      m_checks(std::move(checks)) {
    connect(&m_source, &IdleSource::idle, this, &IdleWatcher::idle);
}

void IdleWatcher::start() {
    m_source.arm(m_time);
}

void IdleWatcher::idle() {
    // An idle that comes while the saver runs starts no second saver.
    if (m_saverRunning) {
        return;
    }
    for (const Check& check : m_checks) {
        if (const QString reason = check(); !reason.isEmpty()) {
            Q_EMIT heldBack(reason);
            m_source.arm(m_time); // and looks again after as long
            return;
        }
    }
    // The mark is set before the start, so a saverEnded that comes from a failed start clears it.
    m_saverRunning = true;
    Q_EMIT saverStarting();
    m_startSaver();
}

void IdleWatcher::saverEnded() {
    m_saverRunning = false;
    m_source.arm(m_time);
}

void IdleWatcher::released() {
    // While the saver runs, the source stays unarmed and saverEnded rearms it instead; arming here
    // as well would start a second count.
    if (!m_saverRunning) {
        m_source.arm(m_time);
    }
}

int runIdleWatcher(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("vantrel3"));
    QGuiApplication::setQuitOnLastWindowClosed(false);

    platform::InstanceLock lock(kWatcherLockName);
    if (!lock.acquire()) {
        // A failed acquire with a holder means another watcher runs, which is no error (0);
        // without a holder, the lock file itself failed (1).
        if (const auto holder = platform::InstanceLock::holder(kWatcherLockName)) {
            say(QStringLiteral("the idle watcher runs already (process %1)").arg(*holder));
            return 0;
        }
        say(QStringLiteral("cannot keep the idle watcher's lock file ") +
            platform::InstanceLock::filePath(kWatcherLockName));
        return 1;
    }
    QString why;
    const std::unique_ptr<IdleSource> source = createIdleSource(why);
    if (!source) {
        say(QStringLiteral("cannot tell when the user is idle here: ") + why);
        return 1;
    }
    SettingsStore store;
    const std::chrono::milliseconds time =
        idleTimeFrom(QProcessEnvironment::systemEnvironment(), store);

    ScreenSaverInhibitors inhibitors;
    const bool serving = inhibitors.serve();
    std::vector<IdleWatcher::Check> checks{
        [&] {
            const QString holder = inhibitors.holder();
            return holder.isEmpty() ? QString() : holder + QStringLiteral(" inhibits the saver");
        },
        [] {
            return plasmaHoldsScreen()
                       ? QStringLiteral("Plasma's power management holds the screen on")
                       : QString();
        },
        [] {
            return platform::userRunsProgram(QStringLiteral("xscreensaver"))
                       ? QStringLiteral("xscreensaver runs")
                       : QString();
        },
    };
    QProcess saver;
    saver.setProcessChannelMode(QProcess::ForwardedChannels);
    IdleWatcher watcher(
        *source, time,
        [&] { saver.start(QCoreApplication::applicationFilePath(), {QStringLiteral("/s")}); },
        std::move(checks));
    // Any end of the saver, crash included, clears the mark and rearms from now.
    QObject::connect(&saver, &QProcess::finished, &watcher, &IdleWatcher::saverEnded);
    QObject::connect(&saver, &QProcess::errorOccurred, &watcher, [&](QProcess::ProcessError e) {
        // Only FailedToStart is handled here: after other errors the process still reports
        // finished, which rearms already.
        if (e == QProcess::FailedToStart) {
            say(QStringLiteral("cannot start the saver: ") + saver.errorString());
            watcher.saverEnded();
        }
    });
    QObject::connect(&inhibitors, &ScreenSaverInhibitors::released, &watcher,
                     &IdleWatcher::released);
    QObject::connect(&watcher, &IdleWatcher::heldBack,
                     [](const QString& reason) { say(QStringLiteral("idle, but ") + reason); });
    const bool trace = qEnvironmentVariableIsSet("VANTREL_TRACE_STARTUP");
    QObject::connect(&watcher, &IdleWatcher::saverStarting, [trace] {
        say(QStringLiteral("idle: starting the saver") +
            (trace ? QStringLiteral(" at %1 ms").arg(platform::monotonicMs()) : QString()));
    });

    say(QStringLiteral("starting the saver after %1 s of inactivity (%2%3)")
            .arg(std::chrono::duration_cast<std::chrono::seconds>(time).count())
            .arg(source->name(),
                 serving ? QStringLiteral("; serving org.freedesktop.ScreenSaver") : QString()));
    watcher.start();
    // A termination signal ends exec, and the code below then takes the saver down.
    platform::quitOnTerminationSignals();
    const int code = QGuiApplication::exec();
    // A watcher told to stop takes its saver with it.
    if (saver.state() != QProcess::NotRunning) {
        saver.terminate();
        // Waits at most 3 s; a saver still running after that is left as it is when the watcher
        // returns.
        saver.waitForFinished(3000);
    }
    return code;
}

} // namespace vantrel
