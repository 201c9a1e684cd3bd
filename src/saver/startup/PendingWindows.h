#pragma once

#include "Startup.h"

namespace vantrel {

/// Stands in for the saver window, the splash and the settings dialog until they are built:
/// each call says on standard error what would open, and nothing stays open.
class PendingWindows final : public ModeWindows {
public:
    void showSplash() override;
    void createSaverWindow(const StartupState& state) override;
    bool embedSaverWindow(qint32 host) override;
    void showSaverWindow() override;
    void enableSlideTimer() override;
    void showSettingsDialog(const StartupState& state) override;
};

/// Passes every call on, and writes "vantrel3: first window call" to standard error at the
/// first one, for the start-up benchmark.
class TracedWindows final : public ModeWindows {
public:
    explicit TracedWindows(ModeWindows& windows) : m_windows(windows) {}
    void showSplash() override;
    void createSaverWindow(const StartupState& state) override;
    bool embedSaverWindow(qint32 host) override;
    void showSaverWindow() override;
    void enableSlideTimer() override;
    void showSettingsDialog(const StartupState& state) override;

private:
    void trace();
    ModeWindows& m_windows;
    bool m_traced = false;
};

} // namespace vantrel
