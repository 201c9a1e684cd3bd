#pragma once

#include "platform/Platform.h"
#include "show/SaverWindowName.h"
#include "startup/CommandLine.h"

#include <QString>

namespace vantrel {

class SettingsStore;

/// The caption of an older settings window that a new one asks to close.
inline const QString kOldSettingsCaption = QStringLiteral("Configure Vantrel3");

/// The windows that the start-up opens, one call per step of each mode.
struct StartupState;

class ModeWindows {
public:
    virtual ~ModeWindows() = default;
    /// Shows the splash modally; returns once it has closed by itself.
    virtual void showSplash() = 0;
    /// Creates the saver window, hidden; its whole opening runs here.
    virtual void createSaverWindow(const StartupState& state) = 0;
    /// Makes the saver window a child of the host window; false when the system refuses.
    virtual bool embedSaverWindow(qint32 host) = 0;
    virtual void showSaverWindow() = 0;
    virtual void enableSlideTimer() = 0;
    virtual void showSettingsDialog(const StartupState& state) = 0;
};

/// What start-up leaves behind: the command line and the data folder, kept for the whole run.
struct StartupState {
    QString strCmdLine;
    QString strAppPath;
    Mode mode = Mode::PasswordChange;
    quintptr lockerWindow = 0; ///< a screen locker's window that the saver draws in, or 0
    bool windowsOpen = false;  ///< whether the program lives on in its windows
};

/// The data folder when the settings name none: "Vantrel" in the user's pictures folder.
QString defaultDataFolder();

/// The data folder that the stored PATH names, without closing separators. An empty PATH, or
/// one that is not a full path (it would lead wherever the program happens to be started),
/// counts as a missing one: the default folder.
QString dataFolderFrom(const QString& stored, const QString& fallback);

/// A file that ships with the program: in share/vantrel beside its bin folder, or, in a build
/// tree, in the sources' sample folder. Empty when it is in neither.
QString shippedFile(const QString& name);

/// Puts the shipped quotes and facts into a data folder that has none, or only an empty list of
/// them, whatever else the folder holds. A list with anything in it is the user's own and stays.
void seedQuotes(const QString& dataFolder);

/// Creates one folder, one level deep; every failure is ignored.
void MakeFolder(const QString& path);

/// True when a window of the saver's own class with exactly this caption is up.
bool FindSaverWindow(const platform::Platform& platform, const QString& caption);

/// The password change mode: shows "The password change has failed" when the command line
/// names no parent window or the system has no password service.
void ChangeSaverPassword(const QString& commandLine, platform::Platform& platform);

/// The entry routine: keeps the command line, reads the data folder, makes its "albums" and
/// "sounds" folders and opens the windows of the mode. A failure of a step that is a missing
/// file is passed over; any other ends in the "Main" report.
StartupState runStartup(const QString& arguments, SettingsStore& store,
                        platform::Platform& platform, ModeWindows& windows);

} // namespace vantrel
