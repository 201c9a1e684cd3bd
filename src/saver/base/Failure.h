#pragma once

#include <QString>
#include <exception>

class QFileDevice;

namespace vantrel {

/// The failure numbers that handlers test or raise, with the platform's standard texts.
namespace failure {
inline constexpr int Overflow = 6;
inline constexpr int OutOfMemory = 7;
inline constexpr int TypeMismatch = 13;
inline constexpr int InternalError = 51;
inline constexpr int FileNotFound = 53;
inline constexpr int DeviceIoError = 57;
inline constexpr int DiskFull = 61;
inline constexpr int InputPastEndOfFile = 62;
inline constexpr int PermissionDenied = 70;
inline constexpr int PathFileAccessError = 75;
inline constexpr int PathNotFound = 76;
inline constexpr int ObjectNotSet = 91;
inline constexpr int InvalidPropertyValue = 380;
} // namespace failure

/// The standard description of a failure number ("Type mismatch" for 13).
QString failureDescription(int number);

/// A failed step: a number and a description, as the error report shows them.
class Failure : public std::exception {
public:
    explicit Failure(int number);
    Failure(int number, QString description);

    int number() const { return m_number; }
    const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    int m_number;
    QString m_description;
    QByteArray m_what;
};

/// The failure for a file that could not be opened, read or written at `path`.
Failure fileFailure(const QFileDevice& file, const QString& path);

/// The failure for a system error number: a full disk (or a used-up quota) is "Disk full", a
/// missing folder "Path not found", a refusal "Permission denied", a broken medium "Device I/O
/// error"; anything else is a path or file access error.
Failure systemFailure(int error);

} // namespace vantrel
