#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace vantrel {

/// The help page's file name, as it is installed and as it lies in the source tree.
inline const QString kHelpPageName = QStringLiteral("vantrel.html");

/// Records the settings dialog as the window that asks for help; the first step of its load.
void SetUpHelp(QWidget* ownerWindow);

/// The last step of the settings dialog's unload. Help opens in the user's browser, which is
/// the user's own window to close, so there is nothing left to close here.
void CloseHelp();

/// Where the help page may lie, best first: installed beside the program
/// (`programDir`/../share/vantrel), then the source tree's docs/help for a build tree.
QStringList helpPageCandidates(const QString& programDir);

/// The first candidate that exists; the bare file name when none does, so that the message
/// about a missing file names it.
QString helpPagePath(const QString& programDir);

/// Opens the help page with the application registered for web pages (F1 in the settings
/// dialog), on behalf of the window recorded by SetUpHelp.
void showHelp();

} // namespace vantrel
