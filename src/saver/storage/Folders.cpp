#include "storage/Folders.h"

#include "base/Failure.h"
#include "platform/FileNames.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

namespace vantrel {

namespace {

Failure listingFailure(int error) {
    if (error == ENOENT || error == ENOTDIR) {
        return Failure(failure::PathNotFound);
    }
    if (error == EACCES || error == EPERM) {
        return Failure(failure::PermissionDenied);
    }
    return Failure(failure::PathFileAccessError);
}

/// Alphabetical regardless of case; case decides only between names that differ in nothing
/// else, so the order never depends on the listing's. Each name is folded once, not at every
/// comparison: albums hold thousands of files.
void sortByName(QStringList& names) {
    std::vector<std::pair<QString, QString>> keyed;
    keyed.reserve(names.size());
    for (QString& name : names) {
        keyed.emplace_back(name.toCaseFolded(), std::move(name));
    }
    std::sort(keyed.begin(), keyed.end());
    for (qsizetype i = 0; i < names.size(); ++i) {
        names[i] = std::move(keyed[i].second);
    }
}

/// Names of the entries of `folder` of the given kind, hidden ones left out, sorted. The names
/// keep their exact bytes (see platform/FileNames.h), so each opens again as listed.
QStringList sortedNames(const QString& folder, platform::FileKind wanted) {
    int error = 0;
    const auto entries = platform::folderEntries(folder, &error);
    if (!entries) {
        throw listingFailure(error);
    }
    QStringList names;
    for (const platform::FolderEntry& entry : *entries) {
        if (entry.kind == wanted && !entry.name.startsWith(u'.')) {
            names.append(entry.name);
        }
    }
    sortByName(names);
    return names;
}

} // namespace

QStringList sortedFolderNames(const QString& folder) {
    return sortedNames(folder, platform::FileKind::Folder);
}

QStringList sortedFileNames(const QString& folder) {
    return sortedNames(folder, platform::FileKind::Regular);
}

} // namespace vantrel
