#pragma once

#include "idle/IdleSource.h"

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

class QProcessEnvironment;

namespace vantrel {

class SettingsStore;

/// The idle time the watcher waits for: VANTREL_IDLE_SECONDS when it holds a whole number of
/// seconds above 0, else the stored minutes (the default where none valid are stored).
std::chrono::milliseconds idleTimeFrom(const QProcessEnvironment& environment,
                                       const SettingsStore& store);

/// Starts the saver when the user has been idle for the chosen time, and again after each time
/// it ends: never while it runs and never while something holds it back.
class IdleWatcher : public QObject {
    Q_OBJECT

public:
    /// Why the saver may not start now, empty when nothing holds it back.
    using Check = std::function<QString()>;

    IdleWatcher(IdleSource& source, std::chrono::milliseconds time,
                std::function<void()> startSaver, std::vector<Check> checks);

    /// Watches from now.
    void start();
    bool saverRunning() const { return m_saverRunning; }

public Q_SLOTS:
    /// The saver that this watcher started has ended: the time counts again from now.
    void saverEnded();
    /// Something that held the saver back let go: the time counts again from now.
    void released();

Q_SIGNALS:
    void saverStarting();
    void heldBack(const QString& reason);

private:
    void idle();

    IdleSource& m_source;
    std::chrono::milliseconds m_time;
    std::function<void()> m_startSaver;
    std::vector<Check> m_checks;
    bool m_saverRunning = false;
};

/// `vantrel3 --watch-idle`: the resident watcher, one per user. Returns the exit code.
int runIdleWatcher(int argc, char* argv[]);

} // namespace vantrel
