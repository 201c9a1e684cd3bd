#pragma once

#include <QtGlobal>

namespace vantrel {

/// The band's rules, apart from any widget: its measures and how its line of text moves.
namespace ticker {

inline constexpr int kTickMs = 30;
inline constexpr int kBandHeightTwips = 465;
inline constexpr int kLabelTopTwips = 45;
inline constexpr int kLabelHeightTwips = 375;

/// Where a new line starts: right of its label by the width of the line that went before.
inline int startOffset(int extentBefore) {
    return 2 * extentBefore + 25;
}

struct Step {
    int offset;
    bool newLine; ///< the line has left on the left: a new one is due
};

/// One tick: the text moves left by `speed`; once it has gone past its own width, it starts
/// again from the right.
Step step(int offset, int extent, int speed);

/// Where a line that stood at `from` stands `elapsedMs` later: `speed` units further left every
/// tick of 30 ms, in whole units, so the line keeps its speed however often it is moved.
int offsetAt(int from, qint64 elapsedMs, int speed);

/// Milliseconds between two moves of the line: one frame of a display refreshed `refreshHz`
/// times a second (60 when it does not say), or longer when the line takes longer than that to
/// move by one unit.
int stepIntervalMs(int speed, double refreshHz);

} // namespace ticker

} // namespace vantrel
