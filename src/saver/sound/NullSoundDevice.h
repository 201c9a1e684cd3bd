#pragma once

#include "sound/SoundDevice.h"

namespace vantrel {

/// The device of a machine without sound output: it takes every command and plays nothing,
/// so it always reads as free and the players move on without a sound and without a failure.
class NullSoundDevice final : public SoundDevice {
public:
    DeviceResult open(const QString& path) override;
    DeviceResult play() override;
    StatusReply status(StatusItem item) override;
    DeviceResult close() override;
};

} // namespace vantrel
