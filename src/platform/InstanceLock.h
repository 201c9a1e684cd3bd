#pragma once

#include <QString>
#include <optional>

namespace vantrel::platform {

/// A lock that one process of the user holds at a time, named by a file in the user's runtime
/// folder ($XDG_RUNTIME_DIR). The system lets go of it when the process ends, however it ends,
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
