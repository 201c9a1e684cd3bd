/*
 * draw() advances a 64-bit state through mix() and scales it into [0, 1); a re-seed XORs a mixed
 * number into that state, and programRandom() seeds its one shared generator from the wall clock
 * on first use.
 */
#include "base/Random.h"

#include <chrono>

namespace vantrel {

namespace {

// splitmix64: a good spread from any input, including small numbers and clock ticks.
quint64 mix(quint64 x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

} // namespace

void Random::reseed(quint64 number) {
    m_state ^= mix(number);
}

void Random::reseedFromClock() {
    reseed(static_cast<quint64>(std::chrono::steady_clock::now().time_since_epoch().count()));
}

double Random::draw() {
    m_state = mix(m_state);
    // The top 53 bits times 2^-53 fit a double exactly and stay below 1.
    return static_cast<double>(m_state >> 11) * 0x1.0p-53;
}

qsizetype Random::below(qsizetype count) {
    if (count <= 0) {
        return 0;
    }
    // The product is truncated, so a count of 3 and a draw of 0.9 give 2.
    return static_cast<qsizetype>(static_cast<double>(count) * draw());
}

Random& programRandom() {
    static Random random(
        mix(static_cast<quint64>(std::chrono::system_clock::now().time_since_epoch().count())));
    return random;
}

} // namespace vantrel
