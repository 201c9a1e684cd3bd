/*
 * Widget-free arithmetic of the band's line: a tick's step, its position by elapsed time, and the
 * timer interval.
 */
#include "show/TickerBand.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace ticker {

Step step(int offset, int extent, int speed) {
    // Extent 200: the line restarts once its offset falls below -200, at 425.
    if (offset < -extent) {
        return {startOffset(extent), true};
    }
    return {offset - speed, false};
}

int offsetAt(int from, qint64 elapsedMs, int speed) {
    return from - int(std::max<qint64>(elapsedMs, 0) * speed / kTickMs);
}

int stepIntervalMs(int speed, double refreshHz) {
    const double frameMs = 1000.0 / (refreshHz >= 1.0 ? refreshHz : 60.0);
    const double unitMs = double(kTickMs) / std::max(speed, 1);
    return int(std::ceil(std::max(frameMs, unitMs)));
}

} // namespace ticker

} // namespace vantrel
