#include "startup/TracedWindows.h"

#include <cstdio>

namespace vantrel {

void TracedWindows::trace() {
    if (!m_traced) {
        m_traced = true;
        std::fputs("vantrel3: first window call\n", stderr);
        std::fflush(stderr);
    }
}

void TracedWindows::showSplash() {
    trace();
    m_windows.showSplash();
}

void TracedWindows::createSaverWindow(const StartupState& state) {
    trace();
    m_windows.createSaverWindow(state);
}

bool TracedWindows::embedSaverWindow(qint32 host) {
    trace();
    return m_windows.embedSaverWindow(host);
}

void TracedWindows::showSaverWindow() {
    trace();
    m_windows.showSaverWindow();
}

void TracedWindows::enableSlideTimer() {
    trace();
    m_windows.enableSlideTimer();
}

void TracedWindows::showSettingsDialog(const StartupState& state) {
    trace();
    m_windows.showSettingsDialog(state);
}

} // namespace vantrel
