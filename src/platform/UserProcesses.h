#pragma once

#include <QString>

namespace vantrel::platform {

/// Whether a process of this user runs the program of this name (as the system shows it: at
/// most 15 characters).
bool userRunsProgram(const QString& name);

} // namespace vantrel::platform
