#include "sound/clsSoundManager.h"

#include "base/Failure.h"

#include <new>

namespace vantrel {

namespace {

// Runs one public operation so that a device call that breaks down reaches the owner as a
// failure passed on by a component, not as one of the owner's own.
template <class Step> void passingOnFailures(Step&& step) {
    try {
        step();
    } catch (const Failure& f) {
        throw Failure(static_cast<int>(qint64(f.number()) + clsSoundManager::kComponentErrorBase),
                      f.description());
    } catch (const std::bad_alloc&) {
        throw Failure(failure::OutOfMemory + clsSoundManager::kComponentErrorBase,
                      failureDescription(failure::OutOfMemory));
    }
}

} // namespace

clsSoundManager::clsSoundManager(QObject* parent) : QObject(parent) {
}

void clsSoundManager::PlayMIDIorWAV(const QString& SoundToPlay) {
    bool busy = false;
    passingOnFailures([&] { busy = deviceIsBusy(); });
    // The owner's handlers run outside the translation: their failures are their own.
    if (busy) {
        Q_EMIT DeviceBusy();
        return;
    }
    Q_EMIT SoundFinished();
    passingOnFailures([&] {
        processSoundDevice().close(); // nothing may be open; that is fine
        openAndPlay(SoundToPlay);
    });
}

void clsSoundManager::StopMIDI() {
    passingOnFailures([&] {
        if (const DeviceResult result = processSoundDevice().close(); result != DeviceResult::Ok) {
            RecoverMciError(result);
        }
    });
}

void clsSoundManager::PreviewSound(const QString& SoundToPlay) {
    passingOnFailures([&] { openAndPlay(SoundToPlay); });
}

void clsSoundManager::PreviewStatus() {
    const qint64 position = QueryStatus(StatusItem::Position);
    if (position == QueryStatus(StatusItem::Length)) {
        Q_EMIT SoundFinished();
    }
}

bool clsSoundManager::deviceIsBusy() {
    const qint64 position = QueryStatus(StatusItem::Position);
    const qint64 length = QueryStatus(StatusItem::Length);
    // Asked once more, always: all three queries go out whatever the first two said. A sound
    // whose length reads 0 (nothing open, or nothing to play) counts as done.
    const qint64 lengthAgain = QueryStatus(StatusItem::Length);
    return position != length && lengthAgain != 0;
}

qint64 clsSoundManager::QueryStatus(StatusItem item) {
    const StatusReply reply = processSoundDevice().status(item);
    if (reply.result != DeviceResult::Ok) {
        RecoverMciError(reply.result);
        return 0;
    }
    return reply.value;
}

void clsSoundManager::RecoverMciError(DeviceResult) {
    // Whatever went wrong, the way back is a closed device; even that may fail, and it must
    // not stop the operation that called for it.
    try {
        processSoundDevice().close();
    } catch (...) {
    }
}

void clsSoundManager::openAndPlay(const QString& path) {
    // A file that will not open is not looked at here: the play after it is refused, and the
    // recovery leaves the device closed, which the next poll reads as free.
    processSoundDevice().open(path);
    if (const DeviceResult result = processSoundDevice().play(); result != DeviceResult::Ok) {
        RecoverMciError(result);
    }
}

} // namespace vantrel
