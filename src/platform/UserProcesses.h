#pragma once

#include <QString>

namespace vantrel::platform {

/// Whether a process of this user runs the program of this name (as the system shows it: at
/// most 15 characters).
bool userRunsProgram(const QString& name);

/// Makes SIGTERM, SIGINT and SIGHUP end the application's event loop, so that the program
/// ends as after a quit and can let go of what it started. Call once the application exists.
void quitOnTerminationSignals();

} // namespace vantrel::platform
