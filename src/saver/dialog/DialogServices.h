#pragma once

#include <QWidget>
#include <functional>

namespace vantrel {

/// The web pages that the settings dialog opens.
namespace webpage {
inline constexpr int Support = 1; ///< the product's support page for this version
inline constexpr int AddOns = 2;  ///< where the complete photo collection can be downloaded
} // namespace webpage

/// What the settings dialog asks of the rest of the program. Each left empty does nothing,
/// except `endProgram`, which by default ends the application's event loop.
struct DialogServices {
    /// Shows the About box modally over `owner`.
    std::function<void(QWidget* owner)> showAbout;
    /// Opens one of the `webpage` addresses; may throw Failure.
    std::function<void(QWidget* owner, int endpoint)> openWebPage;
    /// Opens the help page (F1).
    std::function<void(QWidget* owner)> showHelp;
    /// Makes `owner` the window that asks for help; the first step of the dialog's load.
    std::function<void(QWidget* owner)> setUpHelp;
    /// Closes whatever help opened for the dialog; the last step of its close.
    std::function<void()> closeHelp;
    /// Runs the full-screen saver for Preview: the splash, then the saver window, whose close
    /// ends the program.
    std::function<void()> runSaver;
    /// Whether the saver starts by itself after the stored minutes of inactivity.
    std::function<bool()> idleStartOn;
    /// Turns that on (again, for a new time) or off; what went wrong, empty when all went well.
    std::function<QString(bool on)> switchIdleStart;
    /// Ends the program after the dialog closes.
    std::function<void()> endProgram;
};

} // namespace vantrel
