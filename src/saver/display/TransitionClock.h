#pragma once

#include <QElapsedTimer>

namespace vantrel {

/// Where a running transition takes its time from. Tests put in a clock they move by hand.
class TransitionClock {
public:
    virtual ~TransitionClock() = default;
    virtual void restart() = 0;
    virtual qint64 elapsedMs() const = 0;
};

/// The monotonic clock of the system.
class SteadyTransitionClock final : public TransitionClock {
public:
    void restart() override { m_timer.start(); }
    qint64 elapsedMs() const override { return m_timer.isValid() ? m_timer.elapsed() : 0; }

private:
    QElapsedTimer m_timer;
};

} // namespace vantrel
