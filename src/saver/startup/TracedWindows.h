#pragma once

#include "startup/Startup.h"

#include <QObject>

namespace vantrel {

/// Says "first frame at N ms" on standard error when the first of the program's windows is
/// first on the screen (its first expose), N from `platform::monotonicMs`.
class FirstFrameTrace : public QObject {
public:
    FirstFrameTrace();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_said = false;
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
