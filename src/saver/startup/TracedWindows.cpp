/*
 * Start-up timing traces on standard error. FirstFrameTrace filters every event of the application
 * and reports the moment that the first window is really exposed. TracedWindows wraps another
 * ModeWindows, notes its first call and then forwards each call unchanged. Each trace prints only
 * once, guarded by its own flag.
 */
#include "startup/TracedWindows.h"

#include "platform/Platform.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>
#include <cstdio>

namespace vantrel {

// A QCoreApplication must already exist. The filter then sees the events sent to every object of
// the program.
FirstFrameTrace::FirstFrameTrace() {
    QCoreApplication::instance()->installEventFilter(this);
}

bool FirstFrameTrace::eventFilter(QObject* watched, QEvent* event) {
    if (!m_said && event->type() == QEvent::Expose) {
        if (const auto* window = qobject_cast<QWindow*>(watched); window && window->isExposed()) {
            m_said = true;
            std::fprintf(stderr, "vantrel3: first frame at %lld ms\n", platform::monotonicMs());
            std::fflush(stderr);
        }
    }
    // Returning false lets every event, the expose included, still reach its window as usual.
    return false;
}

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
