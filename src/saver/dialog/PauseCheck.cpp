/*
 * Judges the typed pause: whole seconds from 2 to 60 inclusive are stored, and each refusal maps
 * to its own message.
 */
#include "dialog/PauseCheck.h"

#include "base/Failure.h"
#include "storage/Settings.h"

#include <cmath>

namespace vantrel {

namespace {

constexpr double kShortestPause = 2;
constexpr double kLongestPause = 60;

} // namespace

PauseVerdict checkPause(const QString& text) {
    double seconds = 0;
    try {
        // The floor makes 1.9 read as 1, which is refused, and 60.7 read as 60, which is stored.
        seconds = std::floor(toFloatingPoint(text));
    } catch (const Failure& f) {
        // Only an overflow counts as out of range; any other read failure counts as not a number.
        return f.number() == failure::Overflow ? PauseVerdict::OutOfRange : PauseVerdict::NotNumber;
    }
    if (seconds < kShortestPause || seconds > kLongestPause) {
        return PauseVerdict::OutOfRange;
    }
    return PauseVerdict::Store;
}

std::optional<MessageId> pauseMessage(PauseVerdict verdict) {
    switch (verdict) {
    case PauseVerdict::NotNumber:
        return MessageId::PauseNotNumber;
    case PauseVerdict::OutOfRange:
        return MessageId::PauseOutOfRange;
    case PauseVerdict::Store:
        break;
    }
    return std::nullopt;
}

} // namespace vantrel
