#pragma once

#include "startup/Startup.h"

#include <QTimer>
#include <functional>
#include <memory>

namespace vantrel {

class SettingsStore;
class frmMainSS;

/// The real windows of each mode: the splash, the saver window full screen, inside a preview
/// host or inside a screen locker's window, and the settings dialog.
class ProgramWindows final : public ModeWindows {
public:
    ProgramWindows(SettingsStore& store, platform::Platform& platform);
    ~ProgramWindows() override;

    void showSplash() override;
    void createSaverWindow(const StartupState& state) override;
    bool embedSaverWindow(qint32 host) override;
    void showSaverWindow() override;
    void enableSlideTimer() override;
    void showSettingsDialog(const StartupState& state) override;

    frmMainSS* saverWindow() const { return m_saver.get(); }

private:
    void followHost();
    std::function<bool()> firstRunPlayList(const QString& dataFolder);

    SettingsStore& m_store;
    platform::Platform& m_platform;
    std::unique_ptr<frmMainSS> m_saver;
    quintptr m_host = 0;
    QTimer m_hostWatch;
};

} // namespace vantrel
