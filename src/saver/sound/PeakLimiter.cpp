/*
 * Applies one gain to each frame: it drops at once to the ceiling and rises back by a one-pole
 * release.
 */
#include "sound/PeakLimiter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vantrel {

// releaseFrames 100 gives a release factor of about 0.00995 per frame; zero or negative counts as
// 1.
PeakLimiter::PeakLimiter(double makeup, int ceiling, int releaseFrames)
    : m_makeup(makeup), m_ceiling(ceiling),
      m_release(1.0 - std::exp(-1.0 / std::max(1, releaseFrames))) {
}

void PeakLimiter::process(qint16* samples, qsizetype frames, int channels) {
    for (qsizetype frame = 0; frame < frames; ++frame) {
        qint16* first = samples + frame * channels;
        int peak = 0;
        for (int c = 0; c < channels; ++c) {
            peak = std::max(peak, std::abs(int(first[c])));
        }
        const double raised = peak * m_makeup;
        // Makeup 2, ceiling 30000, peak 20000: raised is 40000, wanted is 0.75, and the output
        // peaks at exactly 30000.
        const double wanted = raised > m_ceiling ? m_ceiling / raised : 1.0;
        m_gain = wanted < m_gain ? wanted : m_gain + (wanted - m_gain) * m_release;
        const double gain = m_makeup * m_gain;
        for (int c = 0; c < channels; ++c) {
            const double out = std::clamp(std::round(first[c] * gain), -m_ceiling, m_ceiling);
            first[c] = static_cast<qint16>(out);
        }
    }
}

} // namespace vantrel
