/*
 * Reports startup's window calls on standard error, each line prefixed with the program name.
 * TracedWindows forwards every call, unchanged, to the windows object it holds. Before the first
 * forwarded call it writes one "first window call" line, so a log shows when startup first reached
 * its windows.
 */
#include "PendingWindows.h"

#include <cstdio>

namespace vantrel {

namespace {

void say(const char* what) {
    std::fprintf(stderr, "vantrel3: %s\n", what);
}

} // namespace

void PendingWindows::showSplash() {
    say("the splash is not built yet");
}

void PendingWindows::createSaverWindow(const StartupState& state) {
    std::fprintf(stderr, "vantrel3: the saver window is not built yet (data folder %s)\n",
                 qPrintable(state.strAppPath));
}

bool PendingWindows::embedSaverWindow(qint32 host) {
    std::fprintf(stderr, "vantrel3: the preview inside window %d is not built yet\n", host);
    return false;
}

void PendingWindows::showSaverWindow() {
}

void PendingWindows::enableSlideTimer() {
}

void PendingWindows::showSettingsDialog(const StartupState& state) {
    std::fprintf(stderr, "vantrel3: the settings dialog is not built yet (data folder %s)\n",
                 qPrintable(state.strAppPath));
}

void TracedWindows::trace() {
    // m_traced lets the line appear once per TracedWindows object. The flush pushes it out before
    // the forwarded call writes its own lines.
    if (!m_traced) {
        m_traced = true;
        say("first window call");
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
