#include "Platform.h"

#ifdef VANTREL_HAVE_X11
#include "X11Platform.h"
#endif

namespace vantrel::platform {

std::unique_ptr<Platform> createPlatform() {
#ifdef VANTREL_HAVE_X11
    if (auto x11 = X11Platform::connect()) {
        return x11;
    }
#endif
    return std::make_unique<NullPlatform>();
}

} // namespace vantrel::platform
