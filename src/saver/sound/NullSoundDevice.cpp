/*
 * A sound device that accepts every command and plays nothing; its status is an empty reply.
 */
#include "sound/NullSoundDevice.h"

namespace vantrel {

DeviceResult NullSoundDevice::open(const QString&) {
    return DeviceResult::Ok;
}

DeviceResult NullSoundDevice::play() {
    return DeviceResult::Ok;
}

StatusReply NullSoundDevice::status(StatusItem) {
    return {};
}

DeviceResult NullSoundDevice::close() {
    return DeviceResult::Ok;
}

} // namespace vantrel
