/*
 * Tells the one running window of a class by an InstanceLock per class, each kept as long as this
 * object lives. Looking for a window, claiming the saver and setting a class all go through claim.
 */
#include "platform/WaylandPlatform.h"

namespace vantrel::platform {

namespace {

QString lockName(const QString& windowClass) {
    return QStringLiteral("window-") + windowClass;
}

} // namespace

bool WaylandPlatform::findTopLevelWindow(const QString& caption, const QString& windowClass) const {
    Q_UNUSED(caption);
    // Always false for an empty class. Otherwise the answer is true only when another process
    // holds the lock, and a free lock is taken as a side effect.
    return !windowClass.isEmpty() && !claim(windowClass);
}

void WaylandPlatform::setWindowClass(quintptr window, const QString& windowClass) {
    Q_UNUSED(window);
    claim(windowClass);
}

bool WaylandPlatform::claim(const QString& windowClass) const {
    // operator[] adds a null entry for a new class. Each lock is made once and reused, so later
    // calls keep the same hold.
    auto& lock = m_classes[windowClass];
    if (!lock) {
        lock = std::make_unique<InstanceLock>(lockName(windowClass));
    }
    return lock->acquire();
}

} // namespace vantrel::platform
