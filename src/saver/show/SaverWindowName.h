#pragma once

#include <QString>

namespace vantrel {

/// The saver window is known by its caption and window class: a second saver finds the first
/// by them, and a preview bears its own caption.
inline const QString kSaverCaption = QStringLiteral("Screen saver");
inline const QString kPreviewCaption = QStringLiteral("Preview");
inline const QString kSaverWindowClass = QStringLiteral("Vantrel3Saver");

} // namespace vantrel
