#pragma once

#include <QSize>
#include <QtGlobal>

namespace vantrel {

class Random;

/// The slide show's rules, apart from any window.
namespace slides {

/// The slide timer's first interval after the saver window opens.
inline constexpr int kFirstTickMs = 10;
/// What a picture change sets on the view besides the effect.
inline constexpr int kTransitionSpeed = 6;
inline constexpr int kFitWholePicture = 4;
/// The strip left free for the quotes and facts band at the bottom of the screen.
inline constexpr int kBandRoomTwips = 500;

/// The four effect numbers that are never drawn.
bool isSkippedEffect(int effect);
/// Re-seeds with 113 and draws 0 to 113, again while the number is a skipped one.
int drawTransitionEffect(Random& random);

/// The next position in list order: after the last entry, or from none (-1), the first one;
/// none in an empty list.
qsizetype nextInOrder(qsizetype position, qsizetype count);
/// A position drawn from every entry after re-seeding from the clock; none in an empty list.
qsizetype PickRandomPicture(qsizetype count, Random& random);

/// Where the picture goes, in pixels: in a preview the window's own size; otherwise the
/// screen, less the band's room at the bottom unless that room is given up.
QSize pictureArea(bool preview, QSize window, QSize screen, bool bandAreaReserved,
                  double dotsPerInchY);

} // namespace slides

/// The band's rules.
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

} // namespace ticker

} // namespace vantrel
