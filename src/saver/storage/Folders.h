#pragma once

#include <QString>
#include <QStringList>

namespace vantrel {

/// The names of the folders lying directly in `folder`, or of its files, hidden ones left out,
/// in alphabetical order regardless of case. The saver's first run and the settings dialog list
/// albums through these, so both show them in the same order. Throws Failure 76 when the folder
/// is not there, 70 when it may not be read.
QStringList sortedFolderNames(const QString& folder);
QStringList sortedFileNames(const QString& folder);

} // namespace vantrel
