#pragma once

#include <QString>

namespace vantrel::launcher {

/// The saver program the launcher starts: `vantrel3` in the launcher's own folder when it is
/// there and may be run, else the first one on the search path; empty when there is none.
QString findSaver(const QString& ownFolder);

/// Starts the saver's settings ("vantrel3 /c") on its own, without waiting for it. Returns an
/// empty text when it started, else what the user is told.
QString launchSettings(const QString& ownFolder);

/// What "launch_vn --help" prints.
QString usageText();

} // namespace vantrel::launcher
