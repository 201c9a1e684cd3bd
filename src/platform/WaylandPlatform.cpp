#include "platform/WaylandPlatform.h"

namespace vantrel::platform {

namespace {

QString lockName(const QString& windowClass) {
    return QStringLiteral("window-") + windowClass;
}

} // namespace

bool WaylandPlatform::findTopLevelWindow(const QString& caption, const QString& windowClass) const {
    Q_UNUSED(caption);
    if (windowClass.isEmpty()) {
        return false;
    }
    return m_classes.contains(windowClass) || InstanceLock::holder(lockName(windowClass));
}

void WaylandPlatform::setWindowClass(quintptr window, const QString& windowClass) {
    Q_UNUSED(window);
    auto& lock = m_classes[windowClass];
    if (!lock) {
        lock = std::make_unique<InstanceLock>(lockName(windowClass));
    }
    lock->acquire();
}

} // namespace vantrel::platform
