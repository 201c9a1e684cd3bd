#pragma once

#include "product/frmSplash.h"
#include "startup/Startup.h"

#include <QTimer>
#include <functional>
#include <memory>

namespace vantrel {

class ScreenMirrors;
class SettingsStore;
class frmMainSS;

/// The real windows of each mode: the splash, the saver window full screen (with a window on
/// every other monitor), inside a preview host or inside a screen locker's window, and the
/// settings dialog, whose Preview runs the saver through here too.
class ProgramWindows final : public ModeWindows {
public:
    /// `splashMs`: how long each splash stays up.
    ProgramWindows(SettingsStore& store, platform::Platform& platform,
                   int splashMs = frmSplash::kShowMs);
    ~ProgramWindows() override;

    void showSplash() override;
    void createSaverWindow(const StartupState& state) override;
    bool embedSaverWindow(qint32 host) override;
    void showSaverWindow() override;
    void enableSlideTimer() override;
    void showSettingsDialog(const StartupState& state) override;

    frmMainSS* saverWindow() const { return m_saver.get(); }
    /// The windows on the other monitors; none in a preview or inside a locker's window.
    ScreenMirrors* mirrors() const { return m_mirrors.get(); }

private:
    void followHost();
    void runSaverForDialog(const StartupState& state);
    void createMirrors(const StartupState& state);
    void coverPrimaryScreen();

    SettingsStore& m_store;
    platform::Platform& m_platform;
    int m_splashMs;
    std::unique_ptr<ScreenMirrors> m_mirrors; ///< shown with the saver, so it outlives it
    std::unique_ptr<frmMainSS> m_saver;
    quintptr m_host = 0;
    QTimer m_hostWatch;
};

} // namespace vantrel
