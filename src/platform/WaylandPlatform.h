#pragma once

#include "platform/InstanceLock.h"
#include "platform/Platform.h"

#include <map>

namespace vantrel::platform {

/// The platform on a Wayland compositor. Wayland shows a program no other program's windows:
/// the one running window of a class is told by a lock that its process holds in the user's
/// runtime folder, and there is no window of another program to show a preview in. Looking for
/// a window of a class takes its lock when nobody holds it, so that of two programs that look
/// at the same moment only one goes on to make the window.
class WaylandPlatform final : public Platform {
public:
    bool findTopLevelWindow(const QString& caption, const QString& windowClass) const override;
    int requestClose(const QString&) override { return 0; }
    std::optional<QSize> windowSize(quintptr) const override { return std::nullopt; }
    bool claimSaver(const QString& windowClass) override { return claim(windowClass); }
    void setWindowClass(quintptr window, const QString& windowClass) override;
    void markSaverWindow(quintptr) override {}
    bool showsForeignWindows() const override { return false; }

private:
    /// True when this process holds the class's lock, taken now if nobody held it.
    bool claim(const QString& windowClass) const;

    mutable std::map<QString, std::unique_ptr<InstanceLock>> m_classes;
};

} // namespace vantrel::platform
