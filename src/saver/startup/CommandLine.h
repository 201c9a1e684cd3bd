#pragma once

#include "platform/Platform.h"

#include <QString>
#include <QStringList>

namespace vantrel {

/// What the program was started to do, by the first two characters of its command line.
enum class Mode { Settings, Saver, Preview, PasswordChange };

/// The command line as one text: the arguments joined by blanks, kept as they were given.
QString commandLineText(const QStringList& arguments);

/// "/C" settings, "/S" saver, "/P" preview, anything else (the empty text too) password change.
Mode modeOf(const QString& strCmdLine);

/// The preview host: the value of the longest tail of the command line that is a decimal
/// number (leading blanks and a sign allowed), 0 when there is none. Throws Failure 6 when the
/// number does not fit in 32 bits.
qint32 PreviewParentHandle(const QString& commandLine);

/// What "--help" prints: the switches and where the program keeps its things.
QString usageText();

/// The name of a Windows version by its platform id and version numbers.
QString WindowsVersionName(const platform::VersionInfo& version);

} // namespace vantrel
