#include "idle/IdleStart.h"

#include "base/Failure.h"
#include "platform/InstanceLock.h"
#include "storage/Settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>
#include <csignal>

namespace vantrel {

namespace {

constexpr int kStopWaitMs = 2000;

// A string value of an entry, with the escapes that the Desktop Entry rules give strings.
QString entryString(QString text) {
    return text.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'\n', QStringLiteral("\\n"))
        .replace(u'\t', QStringLiteral("\\t"))
        .replace(u'\r', QStringLiteral("\\r"));
}

} // namespace

int storedIdleMinutes(const SettingsStore& store) {
    QString text;
    try {
        text = store.readForSaver(Setting::IdleMinutes);
    } catch (const Failure&) {
        return defaultIdleMinutes(); // an unreadable store is the settings' own report
    }
    bool ok = false;
    const int minutes = text.trimmed().toInt(&ok);
    return ok && minutes >= 1 && minutes <= kMostIdleMinutes ? minutes : defaultIdleMinutes();
}

int defaultIdleMinutes() {
    return QString::fromLatin1(settingKey(Setting::IdleMinutes).saver->defaultText).toInt();
}

void storeIdleMinutes(SettingsStore& store, int minutes) {
    store.write(Setting::IdleMinutes, QString::number(minutes));
}

QString idleStartEntryPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/vantrel3-watch-idle.desktop");
}

QString desktopExecArgument(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`=%");
    const bool plain = !argument.isEmpty() &&
                       std::ranges::none_of(argument, [](QChar c) { return reserved.contains(c); });
    if (plain) {
        return argument;
    }
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
            quoted += u'\\';
        }
        quoted += c;
    }
    // A literal percent sign is written twice in any Exec line, quoted or not.
    return quoted.replace(u'%', QStringLiteral("%%")) + u'"';
}

QString idleStartEntryText(const QString& program) {
    // The entry lives in the user's own folder, where removing the package cannot reach it:
    // with TryExec naming the program, sessions pass over it once the program is gone.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Vantrel idle watcher\n"
                          "Comment=Starts the Vantrel slideshow after a time of inactivity\n"
                          "TryExec=%1\n"
                          "Exec=%2\n"
                          "Icon=vantrel\n"
                          "NoDisplay=true\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(entryString(program),
             entryString(desktopExecArgument(program) + QStringLiteral(" --watch-idle")));
}

bool idleStartOn() {
    return QFileInfo::exists(idleStartEntryPath());
}

void stopIdleWatcher() {
    const std::optional<qint64> watcher = platform::InstanceLock::holder(kWatcherLockName);
    if (!watcher || *watcher <= 0) {
        return;
    }
    ::kill(pid_t(*watcher), SIGTERM);
    QElapsedTimer waited;
    waited.start();
    while (platform::InstanceLock::holder(kWatcherLockName) && waited.elapsed() < kStopWaitMs) {
        QThread::msleep(10);
    }
}

QString switchIdleStart(bool on, const QString& program) {
    const QString path = idleStartEntryPath();
    if (on) {
        QDir().mkpath(QFileInfo(path).path());
        QSaveFile entry(path);
        if (!entry.open(QIODevice::WriteOnly) ||
            entry.write(idleStartEntryText(program).toUtf8()) < 0 || !entry.commit()) {
            return entry.errorString();
        }
    } else if (QFileInfo::exists(path) && !QFile::remove(path)) {
        return QStringLiteral("%1 could not be removed").arg(path);
    }
    stopIdleWatcher(); // a running watcher keeps the time it started with
    if (on && !QProcess::startDetached(program, {QStringLiteral("--watch-idle")})) {
        return QStringLiteral("%1 could not be started").arg(program);
    }
    return {};
}

} // namespace vantrel
