#include "platform/RootBackground.h"

namespace vantrel::platform {

// A system without an X server has no root window to paint.
bool setRootBackground(const QImage&) {
    return false;
}

} // namespace vantrel::platform
