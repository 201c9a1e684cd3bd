/*
 * Holds the slide-show and ticker rules with no window involved: which transition effect to draw,
 * which picture comes next, how large the picture area is, and how far the ticker text moves on
 * each tick.
 */
#include "display/SlideShow.h"

#include "display/ViewGeometry.h"
#include "storage/Random.h"

namespace vantrel {

namespace slides {

bool isSkippedEffect(int effect) {
    return effect == 84 || effect == 86 || effect == 92 || effect == 101;
}

int drawTransitionEffect(Random& random) {
    random.reseed(113);
    int effect = 0;
    do {
        effect = static_cast<int>(random.below(114));
    } while (isSkippedEffect(effect));
    return effect;
}

qsizetype nextInOrder(qsizetype position, qsizetype count) {
    if (count == 0) {
        return -1;
    }
    // Wraps to 0 after the last entry, and none (-1) also becomes 0 because -1 + 1 is 0; with
    // count 3, position 2 gives 0.
    return position + 1 >= count ? 0 : position + 1;
}

// Every entry can come up, the last one too.
qsizetype PickRandomPicture(qsizetype count, Random& random) {
    if (count == 0) {
        return -1;
    }
    random.reseedFromClock();
    return random.below(count);
}

QSize pictureArea(bool preview, QSize window, QSize screen, bool bandAreaReserved,
                  double dotsPerInchY) {
    if (preview) {
        return window;
    }
    if (!bandAreaReserved) {
        return screen;
    }
    // Only the height shrinks, by the band's room converted from twips at the vertical DPI.
    return {screen.width(), screen.height() - twipsToPixels(kBandRoomTwips, dotsPerInchY)};
}

} // namespace slides

namespace ticker {

Step step(int offset, int extent, int speed) {
    // The line is replaced only once it is wholly past the left edge; with extent 100 it restarts
    // at 225.
    if (offset < -extent) {
        return {startOffset(extent), true};
    }
    return {offset - speed, false};
}

} // namespace ticker

} // namespace vantrel
