#pragma once

#include "platform/InstanceLock.h"
#include "platform/Platform.h"

#include <memory>
#include <vector>

struct xcb_connection_t;

namespace vantrel::platform {

/// The platform on an X server, over a connection of its own.
class X11Platform final : public Platform {
public:
    /// Connects to the display named by DISPLAY; nullptr when there is none.
    static std::unique_ptr<X11Platform> connect();
    ~X11Platform() override;

    bool findTopLevelWindow(const QString& caption, const QString& windowClass) const override;
    int requestClose(const QString& caption) override;
    std::optional<QSize> windowSize(quintptr window) const override;
    bool claimSaver(const QString& windowClass) override;
    void setWindowClass(quintptr window, const QString& windowClass) override;
    void markSaverWindow(quintptr window) override;

    /// The display as the claim of its saver names it: DISPLAY without its screen number
    /// (":0.1" and ":0" are one display), made fit for a file name.
    static QString displayName(const QString& display);

private:
    X11Platform(xcb_connection_t* connection, quint32 root);
    quint32 atom(const char* name) const;
    std::vector<quint32> topLevelWindows() const;
    QString caption(quint32 window) const;
    QString windowClass(quint32 window) const;
    std::vector<quint32> windowsCaptioned(const QString& caption) const;

    xcb_connection_t* m_connection;
    quint32 m_root;
    std::unique_ptr<InstanceLock> m_saverClaim;
};

} // namespace vantrel::platform
