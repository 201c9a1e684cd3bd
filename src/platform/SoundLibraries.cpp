#include "platform/SoundLibraries.h"

#include <dlfcn.h>

namespace vantrel::platform {

namespace {

// ALSA's error handler type: file, line, function, error number, then a printf format and its
// arguments.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {
}

} // namespace

void quietSoundLibraries() {
    // SDL opens ALSA at run time by this name, and gets the library loaded here with its
    // handler set. It stays loaded; where there is no ALSA at all there is nothing to quieten.
    static const bool quiet = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (alsa == nullptr) {
            return false;
        }
        const auto setHandler =
            reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        return setHandler != nullptr && setHandler(ignoreAlsaError) == 0;
    }();
    (void)quiet;
}

} // namespace vantrel::platform
