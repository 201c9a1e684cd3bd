#include "sound/SoundDevice.h"

#include "sound/NullSoundDevice.h"
#include "sound/SdlSoundDevice.h"

namespace vantrel {

namespace {

std::unique_ptr<SoundDevice>& deviceSlot() {
    static std::unique_ptr<SoundDevice> device;
    return device;
}

} // namespace

SoundDevice& processSoundDevice() {
    auto& device = deviceSlot();
    if (!device) {
        device = makeSystemSoundDevice();
    }
    return *device;
}

std::unique_ptr<SoundDevice> replaceProcessSoundDevice(std::unique_ptr<SoundDevice> device) {
    return std::exchange(deviceSlot(), std::move(device));
}

std::unique_ptr<SoundDevice> makeSystemSoundDevice() {
    if (auto card = SdlSoundDevice::create()) {
        return card;
    }
    return std::make_unique<NullSoundDevice>();
}

} // namespace vantrel
