#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vantrel {

/// One program of the desktop with its arguments, started directly (never through a shell),
/// so every argument reaches it exactly as given.
struct DesktopCommand {
    QString program;
    QStringList arguments;

    friend bool operator==(const DesktopCommand&, const DesktopCommand&) = default;
};

struct CommandResult {
    bool succeeded = false; ///< started, ended by itself in time, exit code 0
    QByteArray output;      ///< what it wrote to standard output
};

/// Runs a command to its end, but never longer than the command time limit: a desktop service
/// that does not answer must not hold up the caller. A missing program simply fails.
CommandResult runDesktopCommand(const DesktopCommand& command);

/// The time limit of every desktop command, in milliseconds; returns the previous one.
int setDesktopCommandTimeout(int milliseconds);

} // namespace vantrel
