#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace vantrel::platform {

/// The long options that every program on this system answers before it opens anything.
enum class StandardOption { None, Help, Version };

/// "--help" or "--version" as the first argument (the program's name left out), else None.
StandardOption standardOptionOf(const QStringList& arguments);

/// What a program says of itself: its name, what "--help" prints and its version.
struct ProgramTexts {
    QString name;
    QString usage;
    QString version;
};

/// The first step of every program's `main`, before the application object exists: answers
/// "--help" and "--version" on standard output, and says on standard error in one line when no
/// window can open here. The exit code when the program ends there, else nothing.
std::optional<int> answerBeforeWindows(int argc, char* argv[], const ProgramTexts& texts);

/// The desktop's menu entry of the programs (the name of its desktop file without ".desktop"),
/// for QGuiApplication::setDesktopFileName: a window on Wayland takes it as its app id, by which
/// the desktop shows the entry's name and icon for it.
QString desktopEntry();

/// What a program may find missing from its session. Each is said in one line of ours on
/// standard error, while the libraries' own messages about it are kept out of the user's log.
enum class Missing { Display, SoundDevice, SoundHelper, SessionBus };

/// The line that says `what` is missing, with the reason found (none when empty) and what the
/// program does without it: "PROGRAM: no sound device (REASON): the sounds stay silent".
QString missingLine(const QString& program, Missing what, const QString& reason);

/// Writes the line for `what` on standard error, under the application's name.
void sayMissing(Missing what, const QString& reason);

/// Why no window of this program can open here, as one line for standard error that begins
/// with the program's name; empty when a display is at hand. Asked before the application
/// object exists, which would otherwise end the process without a word the user can act on.
QString displayProblem(const QString& program);

} // namespace vantrel::platform
