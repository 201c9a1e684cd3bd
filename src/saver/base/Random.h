#pragma once

#include <QtGlobal>

namespace vantrel {

/// The program's pseudo-random numbers. A re-seed mixes a number, or the clock, into the
/// current state rather than restarting the sequence, so draws after equal re-seeds differ.
class Random {
public:
    explicit Random(quint64 state = 0x9e3779b97f4a7c15ULL) : m_state(state) {}

    void reseed(quint64 number);
    void reseedFromClock();
    /// A value r with 0 <= r < 1.
    double draw();
    /// The whole part of count × r: 0 to count − 1 (0 for a count of 0 or less).
    qsizetype below(qsizetype count);

private:
    quint64 m_state;
};

/// The one generator of the program, shared by the slide show, the band and the sounds.
Random& programRandom();

} // namespace vantrel
