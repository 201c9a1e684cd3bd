#pragma once

#include "display/TransitionClock.h"
#include "show/SlideShow.h"

#include <functional>

namespace vantrel::test {

/// A transition clock that stands still until the test moves it.
class HandClock final : public TransitionClock {
public:
    void restart() override { m_ms = 0; }
    qint64 elapsedMs() const override { return m_ms; }
    void set(qint64 ms) { m_ms = ms; }

private:
    qint64 m_ms = 0;
};

/// A slide timer whose interval runs out only when the test says so.
class HandSlideTimer final : public SlideTimer {
public:
    void setInterval(int ms) override { m_interval = ms; }
    int interval() const override { return m_interval; }
    void start() override { m_active = true; }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    void onTimeout(std::function<void()> handler) override { m_handler = std::move(handler); }

    /// The interval is up: like a one-shot timer, it is off while the handler runs.
    void runOut() {
        m_active = false;
        m_handler();
    }

private:
    int m_interval = 0;
    bool m_active = false;
    std::function<void()> m_handler;
};

} // namespace vantrel::test
