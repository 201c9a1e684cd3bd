/*
 * Holds the single sound device of the process in a lazily filled function-local slot.
 * `processSoundDevice` makes the system device on first use; `replaceProcessSoundDevice` swaps the
 * slot's contents and returns the old device. `makeSystemSoundDevice` tries the SDL card and, when
 * that fails, reports the reason and falls back to the silent device.
 */
#include "sound/SoundDevice.h"

#include "platform/ProgramOptions.h"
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
    // The returned device is empty when none had been made yet.
    return std::exchange(deviceSlot(), std::move(device));
}

std::unique_ptr<SoundDevice> makeSystemSoundDevice() {
    QString why;
    if (auto card = SdlSoundDevice::create(&why)) {
        return card;
    }
    // SDL's error text is passed on to explain why the silent device is used.
    platform::sayMissing(platform::Missing::SoundDevice, why);
    return std::make_unique<NullSoundDevice>();
}

} // namespace vantrel
