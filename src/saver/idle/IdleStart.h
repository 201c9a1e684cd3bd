#pragma once

#include <QString>

namespace vantrel {

class SettingsStore;

/// Starting the saver by itself: a freedesktop autostart entry that runs the idle watcher
/// (`vantrel3 --watch-idle`) with every session, and the watcher of this session.

/// The minutes of inactivity after which the saver starts (application Vantrel, section Start,
/// key IDLE_MINUTES); the default where the store holds no valid number or cannot be read.
int storedIdleMinutes(const SettingsStore& store);
void storeIdleMinutes(SettingsStore& store, int minutes);
/// The default, as the settings' schema has it.
int defaultIdleMinutes();
inline constexpr int kMostIdleMinutes = 240;

/// The name of the lock the idle watcher holds while it runs: one watcher a user and display.
inline const QString kWatcherLockName = QStringLiteral("watch-idle");

/// $XDG_CONFIG_HOME/autostart/vantrel3-watch-idle.desktop
QString idleStartEntryPath();
/// The entry that starts `program` as the watcher.
QString idleStartEntryText(const QString& program);
/// One argument of an entry's Exec line, quoted where the Desktop Entry rules ask for it.
QString desktopExecArgument(const QString& argument);

/// Whether the saver starts by itself: the entry is there.
bool idleStartOn();
/// Writes or removes the entry, then starts, restarts (to take a new idle time) or stops this
/// session's watcher to match. An empty text when all went well, else what went wrong.
QString switchIdleStart(bool on, const QString& program);

/// Ends this session's watcher, if one runs, and waits a moment for it to go.
void stopIdleWatcher();

} // namespace vantrel
