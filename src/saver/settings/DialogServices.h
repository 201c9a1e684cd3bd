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
    /// Builds the first-run play list for a saver started by Preview; true when it wrote one.
    std::function<bool()> firstRunPlayList;
    /// Runs on the saver window that Preview creates, before it is shown (its window class).
    std::function<void(QWidget* saver)> prepareSaverWindow;
    /// Ends the program: after the dialog closes, and when Preview's saver window closes.
    std::function<void()> endProgram;
};

} // namespace vantrel
