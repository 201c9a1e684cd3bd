#pragma once

#include <QString>
#include <optional>

namespace vantrel::platform {

/// The user's runtime folder: $XDG_RUNTIME_DIR where it is the user's own (a folder, no link,
/// owned by the user and open to nobody else: mode 0700); otherwise a folder of the user's own
/// in the temporary folder, made when missing. Empty when there is none to be had.
QString runtimeFolder();

/// A lock that one process of the user holds at a time, named by a file in the user's runtime
/// folder (runtimeFolder). The system lets go of it when the process ends, however it ends,
/// so a crashed holder never leaves it taken.
class InstanceLock {
public:
    explicit InstanceLock(const QString& name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    /// Takes the lock unless another process holds it; true when this process holds it now.
    bool acquire();
    bool held() const { return m_fd >= 0; }

    /// The process that holds the lock of this name (0 when its number is not on record), if
    /// one does.
    static std::optional<qint64> holder(const QString& name);
    static QString filePath(const QString& name);

private:
    QString m_path;
    int m_fd = -1;
};

} // namespace vantrel::platform
