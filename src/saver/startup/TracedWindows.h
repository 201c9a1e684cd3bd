#pragma once

#include "startup/Startup.h"

namespace vantrel {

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
