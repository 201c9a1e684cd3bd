#pragma once

#include <QString>
#include <QStringList>

namespace vantrel::platform {

/// The long options that every program on this system answers before it opens anything.
enum class StandardOption { None, Help, Version };

/// "--help" or "--version" as the first argument (the program's name left out), else None.
StandardOption standardOptionOf(const QStringList& arguments);

/// Why no window of this program can open here, as one line for standard error that begins
/// with the program's name; empty when a display is at hand. Asked before the application
/// object exists, which would otherwise end the process without a word the user can act on.
QString displayProblem(const QString& program);

} // namespace vantrel::platform
