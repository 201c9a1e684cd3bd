#pragma once

#include <QString>

namespace vantrel {

/// The program's version, as the splash and the About box show it.
inline constexpr int kVersionMajor = VANTREL_VERSION_MAJOR;
inline constexpr int kVersionMinor = VANTREL_VERSION_MINOR;

inline QString versionText() {
    return QString::number(kVersionMajor) + u'.' + QString::number(kVersionMinor);
}

} // namespace vantrel
