/*
 * Gives each failure number its text and builds Failure exceptions from them. It also turns Qt
 * file errors and system error numbers into those same failure numbers. The Failure constructors
 * build their what() text once from the description and number, so the text is ready before any
 * handler asks for it.
 */
#include "base/Failure.h"

#include <QFileDevice>
#include <QFileInfo>
#include <cerrno>

namespace vantrel {

namespace {

struct Description {
    int number;
    const char* text;
};

// Lookup is a linear search; a number not listed here gets the general text in failureDescription.
constexpr Description kDescriptions[] = {
    {failure::Overflow, "Overflow"},
    {failure::OutOfMemory, "Out of memory"},
    {failure::TypeMismatch, "Type mismatch"},
    {failure::InternalError, "Internal error"},
    {failure::FileNotFound, "File not found"},
    {failure::DeviceIoError, "Device I/O error"},
    {failure::DiskFull, "Disk full"},
    {failure::InputPastEndOfFile, "Input past end of file"},
    {failure::PermissionDenied, "Permission denied"},
    {failure::PathFileAccessError, "Path/File access error"},
    {failure::PathNotFound, "Path not found"},
    {failure::ObjectNotSet, "Object variable or With block variable not set"},
    {failure::InvalidPropertyValue, "Invalid property value"},
};

} // namespace

// A number missing from the table, such as 999, gets "Application-defined or object-defined
// error".
QString failureDescription(int number) {
    for (const auto& d : kDescriptions) {
        if (d.number == number) {
            return QString::fromLatin1(d.text);
        }
    }
    return QStringLiteral("Application-defined or object-defined error");
}

Failure::Failure(int number) : Failure(number, failureDescription(number)) {
}

// m_description is declared before m_what, so it is set first and is ready when m_what is built.
// Disk full gives "Disk full (61)", held as UTF-8 so what() stays valid as long as the object.
Failure::Failure(int number, QString description)
    : m_number(number), m_description(std::move(description)),
      m_what(QStringLiteral("%1 (%2)").arg(m_description).arg(number).toUtf8()) {
}

Failure fileFailure(const QFileDevice& file, const QString& path) {
    // Read, write, resource and permission errors map straight to a number; any other error, such
    // as an open error, falls through to the check on the folder.
    switch (file.error()) {
    case QFileDevice::ReadError:
    case QFileDevice::WriteError:
        return Failure(failure::DeviceIoError);
    case QFileDevice::ResourceError:
        return Failure(failure::OutOfMemory);
    case QFileDevice::PermissionsError:
        return Failure(failure::PermissionDenied);
    default:
        break;
    }
    // A relative path is resolved against the current directory. For "/no/such/dir/a.txt" the
    // folder "/no/such/dir" is not a directory, so the result is Path not found (76).
    const QFileInfo folder(QFileInfo(path).absolutePath());
    if (!folder.isDir()) {
        return Failure(failure::PathNotFound);
    }
    return Failure(failure::PathFileAccessError);
}

} // namespace vantrel

namespace vantrel {

Failure systemFailure(int error) {
    // ENOTDIR counts as a missing folder and EROFS as a refusal. Zero or any number not listed
    // falls to Path/File access error (75).
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return Failure(failure::DiskFull);
    case ENOENT:
    case ENOTDIR:
        return Failure(failure::PathNotFound);
    case EACCES:
    case EPERM:
    case EROFS:
        return Failure(failure::PermissionDenied);
    case EIO:
        return Failure(failure::DeviceIoError);
    case ENOMEM:
        return Failure(failure::OutOfMemory);
    default:
        return Failure(failure::PathFileAccessError);
    }
}

} // namespace vantrel
