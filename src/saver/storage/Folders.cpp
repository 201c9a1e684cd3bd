#include "storage/Folders.h"

#include "storage/Failure.h"

#include <QFile>
#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

namespace vantrel {

namespace {

namespace fs = std::filesystem;

Failure listingFailure(const std::error_code& error) {
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) {
        return Failure(failure::PathNotFound);
    }
    if (error == std::errc::permission_denied) {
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

/// Names of the entries of `folder` that `wanted` accepts, hidden ones left out, sorted.
template <class Wanted> QStringList sortedNames(const QString& folder, Wanted&& wanted) {
    std::error_code error;
    fs::directory_iterator it(fs::path(QFile::encodeName(folder).toStdString()), error);
    QStringList names;
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const fs::path name = it->path().filename();
        const std::string& native = name.native();
        std::error_code typeError; // an entry that vanished meanwhile is simply not listed
        if (native.front() != '.' && wanted(*it, typeError)) {
            names.append(QFile::decodeName(QByteArray::fromStdString(native)));
        }
    }
    if (error) {
        throw listingFailure(error);
    }
    sortByName(names);
    return names;
}

} // namespace

QStringList sortedFolderNames(const QString& folder) {
    return sortedNames(folder, [](const fs::directory_entry& entry, std::error_code& error) {
        return entry.is_directory(error);
    });
}

QStringList sortedFileNames(const QString& folder) {
    return sortedNames(folder, [](const fs::directory_entry& entry, std::error_code& error) {
        return entry.is_regular_file(error);
    });
}

} // namespace vantrel
