#pragma once

#include "base/Messages.h"

#include <QString>
#include <optional>

namespace vantrel {

/// What becomes of the text of the pause box when it loses the focus.
enum class PauseVerdict {
    Store,      ///< stored as typed
    NotNumber,  ///< refused without an icon
    OutOfRange, ///< a number whose whole part lies outside 2 to 60: refused with a warning
};

/// The verdict on a typed pause. The text is read as the saver reads it; its whole part is the
/// number rounded towards minus infinity. Digits past any range count as out of range.
PauseVerdict checkPause(const QString& text);

/// The message that a refused pause shows; none for a stored one.
std::optional<MessageId> pauseMessage(PauseVerdict verdict);

/// The text the pause box takes after a refusal.
inline const QString kPauseAfterRefusal = QStringLiteral("2");

} // namespace vantrel
