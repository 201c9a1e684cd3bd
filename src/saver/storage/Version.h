#pragma once

#include <QString>

namespace vantrel {

/// The program's version, as the splash and the About box show it.
inline constexpr int kVersionMajor = 3;
inline constexpr int kVersionMinor = 4;

inline QString versionText() {
    return QString::number(kVersionMajor) + u'.' + QString::number(kVersionMinor);
}

} // namespace vantrel
