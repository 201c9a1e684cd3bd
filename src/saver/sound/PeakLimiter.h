#pragma once

#include <QtGlobal>

namespace vantrel {

/// Raises quiet audio by a fixed gain and keeps every sample below a ceiling under full scale.
/// The gain comes down at once, on the very frame that would pass the ceiling, and goes back up
/// smoothly over the release time, so loud passages are held down without clipping and quiet
/// ones come through exactly raised. All channels of a frame share one gain, which keeps the
/// stereo picture.
class PeakLimiter {
public:
    /// `makeup`: the gain for quiet audio; `ceiling`: the largest sample magnitude let out;
    /// `releaseFrames`: about how many frames the gain takes to come back after a loud passage.
    PeakLimiter(double makeup, int ceiling, int releaseFrames);

    /// Processes interleaved 16-bit frames of `channels` samples in place.
    void process(qint16* samples, qsizetype frames, int channels);
    /// Forgets the passage before: the next sound starts at the full gain.
    void reset() { m_gain = 1.0; }

private:
    double m_makeup;
    double m_ceiling;
    double m_release;
    double m_gain = 1.0;
};

} // namespace vantrel
