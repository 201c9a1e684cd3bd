#pragma once

#include <QSize>
#include <QString>
#include <memory>
#include <optional>

namespace vantrel::platform {

/// The operating system's own version numbers, as the version table reads them.
struct VersionInfo {
    int platformId = 0;
    int major = 0;
    int minor = 0;
};

/// The services of the operating system that the program uses. One implementation per system;
/// nothing above this layer includes a system's headers.
class Platform {
public:
    virtual ~Platform() = default;

    /// The version profile this system follows. Systems other than Windows follow the NT 5
    /// profile: no arguments open the settings, and the desktop's locker asks for passwords.
    virtual VersionInfo versionInfo() const { return {2, 5, 0}; }

    /// True when a top-level window with exactly this caption exists, and, unless `windowClass`
    /// is empty, of exactly this window class.
    virtual bool findTopLevelWindow(const QString& caption, const QString& windowClass) const = 0;

    /// Asks every top-level window with exactly this caption to close, without waiting.
    /// Returns how many were asked.
    virtual int requestClose(const QString& caption) = 0;

    /// The window of a screen locker that runs this program as its saver (XSCREENSAVER_WINDOW,
    /// in hex or decimal), if one does.
    virtual std::optional<quintptr> lockerWindow() const;

    /// The size of another program's window, nothing when there is no such window.
    virtual std::optional<QSize> windowSize(quintptr window) const = 0;

    /// Claims for this process, until it ends, the one full-screen saver of the user on this
    /// display, named by its window class: false when another process of the user holds it. Of
    /// two savers started at the same moment only one gets it, however long their windows take
    /// to come up. Where no claim can be kept, the saver is not held back.
    virtual bool claimSaver(const QString& windowClass) {
        Q_UNUSED(windowClass);
        return true;
    }

    /// Gives a window of this program the window class that `findTopLevelWindow` looks for.
    virtual void setWindowClass(quintptr window, const QString& windowClass) = 0;

    /// Marks a full-screen saver window, before it is first shown, as one that the desktop keeps
    /// out of its task bar and pager: an ordinary window that will cover the screen.
    virtual void markSaverWindow(quintptr window) = 0;

    /// Whether another program's window can hold a window of this program (a preview).
    virtual bool showsForeignWindows() const { return true; }

    /// Lets the user change the screen saver password; false when the system has no such
    /// service (the desktop's own locker owns the password here).
    virtual bool changeSaverPassword(qint32 parentWindow) {
        Q_UNUSED(parentWindow);
        return false;
    }
};

/// A platform without a window system: finds no window, asks nothing to close.
class NullPlatform : public Platform {
public:
    bool findTopLevelWindow(const QString&, const QString&) const override { return false; }
    int requestClose(const QString&) override { return 0; }
    std::optional<QSize> windowSize(quintptr) const override { return std::nullopt; }
    void setWindowClass(quintptr, const QString&) override {}
    void markSaverWindow(quintptr) override {}
};

/// The platform of the application's window system, as Qt's platform names it: X11 ("xcb")
/// when its server answers, Wayland, else the null platform.
std::unique_ptr<Platform> createPlatform();

/// Whether the full-screen saver's windows place themselves over their monitors, bypassing the
/// window manager: on X11 served by a Wayland compositor (Xwayland) other than GNOME's or KDE's,
/// whose tiling window managers would tile them and put them all on one output. Such a
/// compositor still gives the keyboard to a bypassing window of the normal type.
bool saverBypassesWindowManager(const QString& qtPlatform, const QString& waylandDisplay,
                                const QString& currentDesktop);
/// The same for this application and its environment.
bool saverBypassesWindowManager();

/// The kind of session the application's windows are in, as the user knows it: "Wayland" or
/// "X11" (also for Qt's platforms without a window system, which stand in for X11 in tests).
QString sessionName();

/// Milliseconds on the system's monotonic clock, which every process reads alike: traces of
/// two processes compare.
qint64 monotonicMs();

} // namespace vantrel::platform
